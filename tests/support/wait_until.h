// Waiting in a test for what another process shows (a file it has written, a count on
// file): looked at again and again until it holds, up to a deadline far beyond what any
// machine needs, so that a slow one still gets there.
#pragma once

#include <chrono>
#include <thread>

namespace qbtest {

// Whether `holds()` came true before `limit` went by. Between looks the test naps a
// moment, so that a loaded machine runs the process being watched.
template <class Holds>
bool waitUntil(Holds holds, std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return holds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace qbtest
