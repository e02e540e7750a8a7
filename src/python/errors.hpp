#pragma once
// Errors of a computation that ran without the interpreter lock travel out
// of it as descriptions (kind and text); the Python exception is created
// only once the lock is held again (raise_error).
//
// Every error of the system's own is a ValueError with its message(); a
// FatalError (a check that valid input cannot fail) becomes the module's
// FatalError exception, which derives from BaseException so that ordinary
// `except Exception` handlers do not swallow it.
//
// map_exceptions() is the one list of the C++ exceptions the module turns
// into Python ones, for a computation without the lock (python/gil.hpp) and
// for an entry point with it (python/entry_guard.hpp).
#include <Python.h>

#include <concepts>
#include <exception>
#include <new>
#include <string>

#include "common/fatal_error.hpp"
#include "common/interrupt.hpp"

namespace orvel::py {

struct ErrorDescription {
  // Interrupted: the exception a signal handler raised is set already.
  enum class Kind : std::uint8_t { Value, Memory, Fatal, Interrupted };

  Kind kind = Kind::Value;
  std::string text;
};

inline ErrorDescription value_error(std::string text) { return {ErrorDescription::Kind::Value, std::move(text)}; }

// Any error type with a display text becomes a ValueError carrying it.
template <class E>
  requires requires(const E& e) {
    { e.message() } -> std::convertible_to<std::string>;
  }
ErrorDescription describe(const E& error) {
  return value_error(error.message());
}
inline ErrorDescription describe(ErrorDescription error) { return error; }

// Runs `body` and returns its value; an exception it throws is caught and
// on_error(kind, text) returned instead: Interrupted gives Interrupted, a
// FatalError or any other std::exception gives Fatal with its what(), an
// allocation failure gives Memory (text nullptr for these two).
template <class Body, class OnError>
auto map_exceptions(Body&& body, OnError&& on_error) -> decltype(body()) {
  using Kind = ErrorDescription::Kind;
  try {
    return body();
  } catch (const Interrupted&) {
    return on_error(Kind::Interrupted, nullptr);
  } catch (const FatalError& e) {
    return on_error(Kind::Fatal, e.what());
  } catch (const std::bad_alloc&) {
    return on_error(Kind::Memory, nullptr);
  } catch (const std::exception& e) {
    return on_error(Kind::Fatal, e.what());
  }
}

// Sets the Python exception of `error`, carrying its whole text (NUL bytes
// included); the lock must be held.
void raise_error(const ErrorDescription& error);

// Sets the Python exception of a caught exception's kind and text (as
// map_exceptions gives them) with the lock held; allocates nothing but the
// Python error, so it serves the exception handlers of the entry guard.
void raise_caught(ErrorDescription::Kind kind, const char* text);

// The exception class of fatal internal errors (a subclass of
// BaseException, not of Exception). Ready once fatal_error_type_ready()
// succeeded in the module's execution step.
PyObject* fatal_error_type();
int fatal_error_type_ready();

}  // namespace orvel::py
