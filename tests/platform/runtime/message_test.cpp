/*
 * Tests message boxes, halt and stop boxes. With no handler, pf::message answers its default
 * button. A MessageRecorder records each request and answers from its queued script, falls back to
 * the default once the script is used up, and puts the earlier handler back when its scope ends.
 * pf::halt shows its text through the recorder, unwinds every program thread's stack and ends the
 * program, and off a program thread it throws ProgramEnded. The runtime is reset before and after
 * each test so an ended program cannot leak into the next.
 */
#include "platform/runtime/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/testing.h"
#include "tests/support/temp_dir.h"

namespace {

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override { pf::testing::resetRuntime(); }
  void TearDown() override { pf::testing::resetRuntime(); }
  qbtest::TempDir dir_;
};

// Records its name when destroyed, so the log shows which stacks were unwound and in what order.
struct Trace {
  std::vector<std::string>* log;
  const char* name;
  ~Trace() { log->push_back(name); }
};

TEST_F(MessageTest, WithoutAHandlerABoxAnswersItsDefault) {
  // The default button number is returned as is: 2 for "&Yes|&No" with default 2, and 1 for a box
  // given no buttons.
  EXPECT_EQ(pf::message("Sure?", "Ask", pf::Icon::Question, "&Yes|&No", 2), 2);
  EXPECT_EQ(pf::message("Plain"), 1);
}

TEST_F(MessageTest, RecorderSeesRequestsAndAnswersFromItsScript) {
  pf::testing::MessageRecorder rec;
  // Only one answer is queued, so the first box gets 3 and the second falls back to its default.
  rec.answer(3);
  int first = 0, second = 0;
  pf::start(
      [&] {
        first = pf::message("One|Two", "Caption", pf::Icon::Exclamation, "&A|&B|&C", 1);
        second = pf::message("Again", {}, pf::Icon::None, "&A|&B", 2);
      },
      0);
  pf::runUntilIdle();
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 2);  // script used up: the default button
  ASSERT_EQ(rec.messages().size(), 2u);
  EXPECT_EQ(rec.messages()[0].text, "One|Two");
  EXPECT_EQ(rec.messages()[0].caption, "Caption");
  EXPECT_EQ(rec.messages()[0].icon, pf::Icon::Exclamation);
  EXPECT_EQ(rec.messages()[0].buttons, "&A|&B|&C");
  EXPECT_EQ(rec.lastText(), "Again");
}

TEST_F(MessageTest, RecorderRestoresThePreviousHandler) {
  pf::setMessageHandler([](const pf::MessageRequest&) { return 7; });
  {
    pf::testing::MessageRecorder rec;
    // An empty recorder answers the default 2 here, not the outer handler's 7.
    EXPECT_EQ(pf::message("x", {}, pf::Icon::None, "&A|&B", 2), 2);
  }
  // Leaving the recorder's scope brings the handler set above back.
  EXPECT_EQ(pf::message("x"), 7);
  pf::setMessageHandler(nullptr);
}

TEST_F(MessageTest, HaltShowsItsTextAndNothingRunsAfterIt) {
  pf::testing::MessageRecorder rec;
  std::vector<std::string> log;
  pf::runProgram([&] {
    pf::start(
        [&] {
          Trace t{&log, "other thread unwound"};
          pf::post(pf::EVENT::User, 0, 1);
          pf::waitEvent();
        },
        0);
    // Returns only after the started thread has posted to thread 1 and gone on to wait itself.
    pf::waitEvent();  // the other thread is waiting now
    Trace t{&log, "halting thread unwound"};
    pf::halt("Access Denied - Incorrect Password 3 times");
    log.push_back("after halt");
  });
  EXPECT_EQ(rec.halts(), std::vector<std::string>{"Access Denied - Incorrect Password 3 times"});
  // The other thread's stack unwinds before the halting one's, and "after halt" never runs.
  EXPECT_EQ(log, (std::vector<std::string>{"other thread unwound", "halting thread unwound"}));
  EXPECT_TRUE(pf::programEnded());
}

TEST_F(MessageTest, HaltOffAnyProgramThreadStillNeverReturns) {
  pf::testing::MessageRecorder rec;
  EXPECT_THROW(pf::halt("bye"), pf::ProgramEnded);
  EXPECT_TRUE(pf::programEnded());
  EXPECT_EQ(rec.halts().size(), 1u);
}

TEST_F(MessageTest, StopBoxAbortEndsTheProgramIgnoreGoesOn) {
  struct Case {
    const char* name;
    int answer;  // 0: the default button
    bool goesOn;
  };
  // Buttons count from 1 in "&Abort|&Ignore", so 1 is Abort and 2 is Ignore; the default case goes
  // on, so the default is Ignore.
  for (const Case& c : {Case{"ignore", 2, true}, Case{"default", 0, true}, Case{"abort", 1, false}})
    [&] {
      SCOPED_TRACE(c.name);
      // Reset per case, because an aborted case leaves the program ended.
      pf::testing::resetRuntime();
      pf::testing::MessageRecorder rec;
      if (c.answer) rec.answer(c.answer);
      bool wentOn = false;
      pf::start(
          [&] {
            pf::stopBox("Disk full");
            wentOn = true;
          },
          0);
      pf::runUntilIdle();
      EXPECT_EQ(wentOn, c.goesOn);
      EXPECT_EQ(pf::programEnded(), !c.goesOn);
      ASSERT_EQ(rec.messages().size(), 1u);
      EXPECT_EQ(rec.messages()[0].caption, "Stop");
      EXPECT_EQ(rec.messages()[0].buttons, "&Abort|&Ignore");
    }();
}

}  // namespace
