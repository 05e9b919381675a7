/*
 * Connects the model to the Qt event loop. install creates the View and registers its notifiers,
 * arrange handler and clipboard backend, and uninstall clears them before deleting it. runProgram
 * brackets a program run between the two, with QApplication::exec as its loop, and pump drives Qt
 * events and scheduler turns by hand. The lookups return the widgets that show model windows, and
 * the printer is created on first use.
 */
#include "platform/ui/qt/qt_view.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPrinter>
#include <QThread>
#include <QTimer>
#include <cstdlib>

#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace pf::qt {
namespace {

QPrinter* thePrinter = nullptr;

void scheduleTurn() {
  // The flag merges all requests made before the zero-delay timer fires into one
  // runUntilIdle(false).
  static bool queued = false;
  if (queued) return;
  queued = true;
  QTimer::singleShot(0, [] {
    queued = false;
    runUntilIdle(false);
  });
}

}  // namespace

void install(bool exitOnHalt) {
  // A second install while a view exists does nothing.
  if (theView) return;
  installWindowLayer(exitOnHalt);
  theView = new View();
  setViewObserver(theView);
  setScheduleNotifier(scheduleTurn);
  // A thread that handed its turn over runs from the view's timer, after the window
  // system's other timers have had their turn.
  setHandOverNotifier([] {});
  // From a worker thread: the turn is queued to the GUI thread.
  setOffThreadNotifier([] {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [] { scheduleTurn(); }, Qt::QueuedConnection);
  });
  setArrangeHandler([](MdiArrangement how) {
    if (theView) theView->arrange(how);
  });
  setClipboardBackend({[] { return ss(QGuiApplication::clipboard()->text()); },
                       [](const std::string& t) { QGuiApplication::clipboard()->setText(qs(t)); }});
  theView->schedule();
}

void uninstall() {
  if (!theView) return;
  // Every handler is cleared before the delete, and theView is nulled after it, which the arrange
  // handler and the lookups below check.
  setViewObserver(nullptr);
  setScheduleNotifier(nullptr);
  setHandOverNotifier(nullptr);
  setOffThreadNotifier(nullptr);
  setArrangeHandler(nullptr);
  setClipboardBackend({});
  delete theView;
  theView = nullptr;
}

void runProgram(Procedure main) {
  install(true);
  setEventLoop([] { QApplication::exec(); }, [] { QCoreApplication::quit(); });
  pf::runProgram(std::move(main));
  setEventLoop(nullptr, nullptr);
  // Read before uninstall tears the view down, so the exit comes last.
  bool halted = desk().haltRequested;
  uninstall();
  if (halted) std::exit(0);
}

void pump(int ms, const std::function<bool()>& until) {
  QElapsedTimer t;
  t.start();
  // Each pass processes events around a scheduler turn, so events the turn queued are handled
  // before `until` is checked; the body runs once even when ms is 0.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!pf::programEnded()) runUntilIdle();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (until && until()) return;
    if (t.elapsed() < ms) QThread::msleep(2);
  } while (t.elapsed() < ms);
}

QWidget* widgetFor(std::uintptr_t windowId) {
  if (!theView) return nullptr;
  WindowView* s = theView->find(windowId);
  return s ? s->top : nullptr;
}

QWidget* controlWidget(std::uintptr_t windowId, int feq) {
  if (!theView) return nullptr;
  WindowView* s = theView->find(windowId);
  ControlView* c = s ? s->control(feq) : nullptr;
  return c ? c->focusTarget() : nullptr;
}

QWidget* frameWidget() { return theView ? theView->frameWidget() : nullptr; }

QImage screenshot(std::uintptr_t windowId) {
  QWidget* w = windowId ? widgetFor(windowId) : frameWidget();
  // With no widget found, the active window's is used instead.
  if (!w && activeWindow()) w = widgetFor(activeWindow()->id());
  if (!w) return QImage();
  return w->grab().toImage();
}

QPrinter& printer() {
  // Created once and kept, so settings made on it last across calls.
  if (!thePrinter) thePrinter = new QPrinter(QPrinter::HighResolution);
  return *thePrinter;
}

}  // namespace pf::qt
