/*
 * Sends message boxes and halts to replaceable handlers kept in function-local statics; with none,
 * both are printed to standard error and a box answers its default button. Abort in the stop box,
 * and every halt, end the program.
 */
#include "platform/runtime/message.h"

#include <cstdio>

#include "platform/runtime/runtime.h"

namespace pf {
namespace {

MessageHandler& messageSlot() {
  static MessageHandler h;
  return h;
}

HaltHandler& haltSlot() {
  static HaltHandler h;
  return h;
}

// Nothing must run after the program has been ended, on whichever stack we are.
[[noreturn]] void endProgram() {
  // On a program thread endAllThreads throws ProgramEnded itself; on the scheduler's stack it
  // returns, and the throw here stops the caller.
  endAllThreads();
  throw ProgramEnded{};
}

}  // namespace

int message(const std::string& text, const std::string& caption, Icon icon, const std::string& buttons,
            int defaultButton) {
  MessageRequest r;
  r.text = text;
  r.caption = caption;
  r.icon = icon;
  r.buttons = buttons;
  r.defaultButton = defaultButton;
  return message(r);
}

int message(const MessageRequest& request) {
  if (messageSlot()) return messageSlot()(request);
  std::fprintf(stderr, "message [%s] %s {%s} -> %d\n", request.caption.c_str(), request.text.c_str(),
               request.buttons.empty() ? "&OK" : request.buttons.c_str(), request.defaultButton);
  return request.defaultButton;
}

void stopBox(const std::string& text) {
  // Abort is button 1; the default 2 is Ignore.
  if (message(text, "Stop", Icon::Hand, "&Abort|&Ignore", 2) == 1) endProgram();
}

void halt(const std::string& text) {
  if (haltSlot())
    haltSlot()(text);
  else
    std::fprintf(stderr, "halt: %s\n", text.c_str());
  endProgram();
}

void setMessageHandler(MessageHandler handler) { messageSlot() = std::move(handler); }
void setHaltHandler(HaltHandler handler) { haltSlot() = std::move(handler); }
const MessageHandler& messageHandler() { return messageSlot(); }
const HaltHandler& haltHandler() { return haltSlot(); }

}  // namespace pf
