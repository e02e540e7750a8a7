#include "python/signals.hpp"

#include <pthread.h>

#include <atomic>

#include "python/py_ref.hpp"

namespace orvel::py {

namespace {

// A fact of the process, not module state: the thread that runs signal
// handlers. A child process made by fork runs them on the thread that forked.
std::atomic<unsigned long> main_thread{0};
std::atomic<bool> have_main_thread{false};

void after_fork_in_child() {
  main_thread.store(PyThread_get_thread_ident(), std::memory_order_relaxed);
}

}  // namespace

bool note_main_thread() {
  if (PyInterpreterState_Get() != PyInterpreterState_Main() || have_main_thread.load()) return true;
  PyRef threading(PyImport_ImportModule("threading"));
  if (!threading) return false;
  PyRef thread(PyObject_CallMethod(threading.get(), "main_thread", nullptr));
  if (!thread) return false;
  PyRef ident(PyObject_GetAttrString(thread.get(), "ident"));
  if (!ident) return false;
  const unsigned long value = PyLong_AsUnsignedLong(ident.get());
  if (value == static_cast<unsigned long>(-1) && PyErr_Occurred()) return false;
  main_thread.store(value, std::memory_order_relaxed);
  if (!have_main_thread.exchange(true)) pthread_atfork(nullptr, nullptr, after_fork_in_child);
  return true;
}

bool receives_signals() {
  return have_main_thread.load(std::memory_order_relaxed) &&
         PyThread_get_thread_ident() == main_thread.load(std::memory_order_relaxed) &&
         PyInterpreterState_Get() == PyInterpreterState_Main();
}

bool PendingSignals::stop_now() {
  PyEval_RestoreThread(saved_);
  const bool stop = PyErr_CheckSignals() != 0;
  saved_ = PyEval_SaveThread();
  return stop;
}

}  // namespace orvel::py
