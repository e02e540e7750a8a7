#pragma once
// Ctrl-C during a computation run without the interpreter lock.
//
// Python runs signal handlers only on the main thread of the main
// interpreter, so only a computation started there looks for them: every
// couple of milliseconds of work (common/interrupt.hpp) it takes the lock
// briefly, runs the pending handlers (PyErr_CheckSignals) and stops when one
// raised, the KeyboardInterrupt then standing as the call's exception.
// Computations on other threads never take the lock in between.
#include <Python.h>

#include "common/interrupt.hpp"

namespace orvel::py {

// Notes the main thread of the process (threading.main_thread()); called by
// the module's execution step in the main interpreter. False with an
// exception set when Python could not tell.
bool note_main_thread();

// Whether the calling thread runs the main interpreter's signal handlers.
// The lock must be held.
bool receives_signals();

// The check lent to a computation while the thread's state is saved in
// `saved` (the lock released); the lock is taken and released again around
// each look.
class PendingSignals final : public InterruptCheck {
 public:
  explicit PendingSignals(PyThreadState*& saved) : saved_(saved) {}
  bool stop_now() override;

 private:
  PyThreadState*& saved_;
};

}  // namespace orvel::py
