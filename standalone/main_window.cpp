/*
 * Runs the plug-in's editor in a Qt main window, with File, Program and Audio menus above a native
 * child window that the editor is opened into by its X window id. playInWindow sets up the
 * environment and the application, then turns ending signals into reads on a signalfd that the
 * event loop watches, so that quitting always happens on the window's thread. Calls from the
 * plug-in only set two atomics, and a 20 ms timer carries them out on that thread. A second timer
 * rewrites the Audio menu's figures every second. The order within playInWindow is fixed: show,
 * openEditor, exec, closeEditor, and then the window goes before the notifier and the descriptor.
 */
#include "standalone/main_window.h"
#include "standalone/window_run.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "standalone/audio_engine.h"
#include "standalone/state_file.h"
#include "tools/vst-host/vst_host.h"

namespace {

// The period of idle(), which gives the editor its idle call and applies a pending resize or title
// change.
constexpr int kIdleMs = 20;
// How often fillAudioMenu rewrites the server, rate, period and xrun figures, even while the menu
// is closed.
constexpr int kAudioFiguresMs = 1000;
// A Qt file dialog filter: ";;" separates the choices, so the dialog offers state files first and
// every file second.
constexpr const char* kStateFilter = "Quaxel2 state (*.state);;All files (*)";

// The flush makes each line appear at once even when stdout is a pipe or a file, where it would
// otherwise be fully buffered.
void say(const std::string& line) {
    std::printf("quaxel2-standalone: %s\n", line.c_str());
    std::fflush(stdout);
}

// Pads the number to three digits: program 7 named "Init" gives "007 Init".
QString programLabel(int program, const std::string& name) {
    return QString::asprintf("%03d %s", program, name.c_str());
}

// The editor's window has the size the plug-in gives in pixels: a desktop
// scale on this window would leave it a frame of another size.
void prepareQtEnvironment() {
    // These must be set before the QApplication exists, which is why playInWindow calls this
    // first. The xcb platform makes winId() an X window id for the editor.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

// What the plug-in asks of the window, from whatever thread it asks: kept
// here for the window's 20 ms timer to carry out on its own thread. These
// live as long as the program, so a late call from a plug-in thread never
// reaches a window that is gone.
std::atomic<bool> displayChanged{false};
// For example, 820 by 505 packs as (820 << 32) | 505. The size callback refuses a width or height
// at or below zero, so a real request never packs to 0.
std::atomic<uint64_t> requestedSize{0};  // width << 32 | height; 0: none

}  // namespace

// Connects to the display named by DISPLAY and disconnects at once, as a probe only. xcb hands
// back a connection object even when it fails, and that object still has to be disconnected.
bool windowDisplayReachable(std::string& why) {
    const char* display = std::getenv("DISPLAY");
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reachable)
        why = std::string("cannot reach the X display \"") + (display ? display : "") +
              "\" for the window; run with --no-gui to play without one";
    return reachable;
}

MainWindow::MainWindow(VstHost& host, AudioEngine& engine)
    : host_(host), engine_(engine), stateFile_(lastStatePath()) {
    // The menus are built before the container, so the menu bar is in place when the window first
    // takes its fixed size.
    buildFileMenu();
    programMenu_ = menuBar()->addMenu("&Program");
    connect(programMenu_, &QMenu::aboutToShow, this, &MainWindow::fillProgramMenu);
    audioMenu_ = menuBar()->addMenu("&Audio");
    connect(audioMenu_, &QMenu::aboutToShow, this, &MainWindow::fillAudioMenu);
    // Both menus are filled once now, so they have entries before the first aboutToShow refills
    // them.
    fillProgramMenu();
    fillAudioMenu();

    // A plain native window for the editor program to put itself into.
    container_ = new QWidget(this);
    container_->setAttribute(Qt::WA_NativeWindow);
    // Without this, making the container native would make its ancestors native too.
    container_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    int width = 0, height = 0;
    // When the plug-in reports no size, the window starts at 820 by 505 until the editor asks for
    // its own.
    if (!host_.editorSize(width, height)) width = 820, height = 505;
    container_->setFixedSize(width, height);
    setCentralWidget(container_);
    // The fixed-size constraint makes the main window follow the container's fixed size, so
    // resizeEditor resizes the whole window.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Creates the container's native window now, before show(), so it exists for the editor to be
    // put into.
    container_->winId();
    showProgramInTitle();

    // These callbacks only store into the atomics. idle() does the window work on the Qt thread.
    host_.onUpdateDisplay([] { displayChanged.store(true); });
    host_.onSizeWindow([](int w, int h) {
        // Returning false tells the plug-in that the size was refused.
        if (w <= 0 || h <= 0) return false;
        // The height goes through uint32_t so that it fills only the low 32 bits and never spills
        // into the width.
        requestedSize.store(static_cast<uint64_t>(w) << 32 | static_cast<uint32_t>(h));
        return true;
    });
    // Both timers are children of the window, so they stop and go with it.
    auto* idleTimer = new QTimer(this);
    connect(idleTimer, &QTimer::timeout, this, &MainWindow::idle);
    idleTimer->start(kIdleMs);
    auto* audioTimer = new QTimer(this);
    connect(audioTimer, &QTimer::timeout, this, &MainWindow::fillAudioMenu);
    audioTimer->start(kAudioFiguresMs);
}

MainWindow::~MainWindow() { closeEditor(); }

void MainWindow::openEditor() {
    // The container's window id is handed over as the plain integer the host call takes. Without
    // an editor, the container stays empty.
    if (host_.hasEditor()) host_.openEditor(static_cast<unsigned long>(container_->winId()));
}

void MainWindow::closeEditor() { host_.closeEditor(); }

bool MainWindow::resizeEditor(int width, int height) {
    // This refuses the same sizes the size callback refuses.
    if (width <= 0 || height <= 0) return false;
    container_->setFixedSize(width, height);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Ends QApplication::exec in playInWindow, which then closes the editor and destroys the
    // window.
    QApplication::quit();
}

void MainWindow::buildFileMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* open = file->addAction("&Open state...", this, &MainWindow::openState);
    open->setShortcut(QKeySequence::Open);
    // Saves to stateFile_, which is the file last opened or saved, or the starting path.
    QAction* save = file->addAction("&Save state", this, [this] { saveState(stateFile_); });
    save->setShortcut(QKeySequence::Save);
    QAction* saveAs = file->addAction("Save state &as...", this, &MainWindow::saveStateAs);
    saveAs->setShortcut(QKeySequence::SaveAs);
    file->addSeparator();
    // Quit goes through close(), so closeEvent ends the application just as closing the window
    // does.
    QAction* quit = file->addAction("&Quit", this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
}

// Rebuilt each time it opens: the editor may have renamed programs or
// picked another one since.
void MainWindow::fillProgramMenu() {
    programMenu_->clear();
    // The group makes the checks exclusive, so exactly the current program shows checked.
    auto* group = new QActionGroup(programMenu_);
    const int current = host_.program();
    for (int program = 0; program < host_.programCount(); ++program) {
        QAction* action = programMenu_->addAction(programLabel(program, host_.programName(program)));
        action->setCheckable(true);
        action->setChecked(program == current);
        group->addAction(action);
        // The program number is captured by value, so each action picks its own program.
        connect(action, &QAction::triggered, this, [this, program] { pickProgram(program); });
    }
}

// The first call appends four disabled entries. Later calls, from the timer or aboutToShow,
// rewrite their texts in place without rebuilding the menu.
void MainWindow::fillAudioMenu() {
    const std::vector<QString> lines = {
        QString::asprintf("Server: %s", engine_.server().c_str()),
        QString::asprintf("Rate: %d Hz", engine_.sampleRate()),
        QString::asprintf("Period: %d frames", engine_.periodFrames()),
        QString::asprintf("Xruns: %ld", engine_.xruns())};
    const QList<QAction*> actions = audioMenu_->actions();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i < static_cast<size_t>(actions.size())) {
            actions[static_cast<int>(i)]->setText(lines[i]);
        } else {
            audioMenu_->addAction(lines[i])->setEnabled(false);
        }
    }
}

// As a host does: effSetProgram on the thread that runs the window.
void MainWindow::pickProgram(int program) {
    // The title and the line on stdout read the program back from the plug-in, so they show what
    // the plug-in actually took.
    host_.setProgram(program);
    showProgramInTitle();
    say("program " + std::to_string(host_.program()) + " " + host_.programName());
}

void MainWindow::openState() {
    const QString path = QFileDialog::getOpenFileName(this, "Open state", QString::fromStdString(stateFile_),
                                                      kStateFilter);
    if (path.isEmpty()) return;
    std::vector<char> bytes;
    std::string why;
    if (!readStateFile(path.toStdString(), bytes, why)) {
        QMessageBox::warning(this, "Open state", QString::fromStdString(why));
        return;
    }
    const StandaloneState state = decodeState(bytes);
    std::vector<char> chunk = state.chunk;
    // A zero return means the plug-in refused the chunk. The path and title then stay as they
    // were.
    if (host_.setChunk(chunk, false) == 0) {
        QMessageBox::warning(this, "Open state", "The plug-in refused the state in " + path + ".");
        return;
    }
    // A stored program outside the plug-in's range is ignored, and the plug-in keeps the program
    // its chunk gave.
    if (state.program >= 0 && state.program < host_.programCount()) host_.setProgram(state.program);
    // Save now writes to the file just opened.
    stateFile_ = path.toStdString();
    showProgramInTitle();
    say("state opened from '" + stateFile_ + "'");
}

void MainWindow::saveState(const std::string& path) {
    // The program number is saved alongside the chunk, so that opening the file can pick it again.
    const StandaloneState state{host_.chunk(false), host_.program()};
    std::string why;
    // With why already set, the next condition short-circuits and nothing is written.
    if (state.chunk.empty()) why = "the plug-in gave no state to save";
    if (!why.empty() || !writeStateFile(path, encodeState(state), why)) {
        QMessageBox::warning(this, "Save state", QString::fromStdString(why));
        return;
    }
    // stateFile_ changes only after a successful write.
    stateFile_ = path;
    say("state saved to '" + path + "'");
}

void MainWindow::saveStateAs() {
    const QString path = QFileDialog::getSaveFileName(this, "Save state as", QString::fromStdString(stateFile_),
                                                      kStateFilter);
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty()) saveState(path.toStdString());
}

// The plug-in asks for a new size mostly from inside effEditIdle: the
// container follows at once, before the next idle.
void MainWindow::idle() {
    host_.idleEditor();
    // exchange(0) takes the request and clears it in one step. When several requests came between
    // ticks, only the latest is applied.
    if (const uint64_t size = requestedSize.exchange(0))
        resizeEditor(static_cast<int>(size >> 32), static_cast<int>(size & 0xffffffffu));
    if (displayChanged.exchange(false)) showProgramInTitle();
}

void MainWindow::showProgramInTitle() {
    setWindowTitle("Quaxel2 - " + programLabel(host_.program(), host_.programName()));
}

void playInWindow(VstHost& host, AudioEngine& engine, const sigset_t& endingSignals) {
    // QApplication keeps references to argc and argv, so both stay alive until this function
    // returns.
    prepareQtEnvironment();
    int argc = 1;
    char name[] = "quaxel2-standalone";
    char* argv[] = {name, nullptr};
    // Only the editor's container needs a native window of its own.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication application(argc, argv);
    application.setApplicationName("quaxel2-standalone");
    application.setDesktopFileName("quaxel2-standalone");

    // The ending signals come through the event loop, so that the window and
    // the editor close on the thread that owns them.
    const int signalFd = signalfd(-1, &endingSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    // Without the descriptor the program still runs; only the signals stop ending it.
    if (signalFd < 0) say("cannot watch for SIGINT and SIGTERM; quit from the window");
    std::unique_ptr<QSocketNotifier> notifier;
    if (signalFd >= 0) {
        notifier = std::make_unique<QSocketNotifier>(signalFd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&] {
            signalfd_siginfo info;
            // The descriptor is non-blocking, so this drains every pending signal and stops at the
            // first short read. SIGUSR1 quits only once the engine reports its server gone; any
            // other signal quits.
            while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
                if (info.ssi_signo != SIGUSR1 || engine.serverGone()) QApplication::quit();
        });
    }

    {
        // The inner scope destroys the window, and with it the timers and the plug-in callbacks'
        // users, before the notifier and the descriptor go.
        MainWindow window(host, engine);
        window.show();
        // The editor is opened after show(), so that its container's window is mapped.
        window.openEditor();
        QApplication::exec();
        window.closeEditor();
    }
    // The notifier is removed before its descriptor is closed.
    notifier.reset();
    if (signalFd >= 0) close(signalFd);
}
