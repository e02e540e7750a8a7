// The _orvel extension module: multi-phase definition, execution step and
// the table of free functions.
#include <Python.h>

#include "python/dictionary_classes.hpp"
#include "python/errors.hpp"
#include "python/free_functions.hpp"
#include "python/method_entries.hpp"
#include "python/module_attributes.hpp"
#include "python/py_ref.hpp"
#include "python/signals.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// The build's version string, published as __version__ ahead of every other public attribute.
constexpr const char* kVersion = ORVEL_VERSION;

// In the order the module adds them (and lists them in __all__).
PyMethodDef free_functions[] = {
    function_entry<function_signature::distance, py_distance>(),
    function_entry<function_signature::damerau_distance, py_damerau_distance>(),
    function_entry<function_signature::combined_distance, py_combined_distance>(),
    function_entry<function_signature::normalized_distance, py_normalized_distance>(),
    function_entry<function_signature::normalized_similarity, py_normalized_similarity>(),
    function_entry<function_signature::ratio, py_ratio>(),
    function_entry<function_signature::partial_distance_alignment, py_partial_distance_alignment>(),
    function_entry<function_signature::partial_ratio_alignment, py_partial_ratio_alignment>(),
    function_entry<function_signature::cdist_distance, py_cdist_distance>(),
    function_entry<function_signature::cdist_damerau_distance, py_cdist_damerau_distance>(),
    function_entry<function_signature::cdist_combined_distance, py_cdist_combined_distance>(),
    function_entry<function_signature::cdist_normalized_distance, py_cdist_normalized_distance>(),
    function_entry<function_signature::cdist_normalized_similarity, py_cdist_normalized_similarity>(),
    function_entry<function_signature::distance_paths, py_distance_paths>(),
    function_entry<function_signature::damerau_distance_paths, py_damerau_distance_paths>(),
    function_entry<function_signature::normalized_distance_paths, py_normalized_distance_paths>(),
    function_entry<function_signature::normalized_similarity_paths, py_normalized_similarity_paths>(),
    function_entry<function_signature::ratio_paths, py_ratio_paths>(),
    function_entry<function_signature::within_distance_paths, py_within_distance_paths>(),
    function_entry<function_signature::within_damerau_distance_paths, py_within_damerau_distance_paths>(),
};

// The module body: every public attribute in order, stopping at the first
// failure.
int module_body(PyObject* module) {
  if (add_public_attribute(module, "__version__", PyUnicode_FromString(kVersion)) < 0) return -1;
  // Each function gets the module as its self and this name as its __module__; PyRef drops the
  // name's reference when the body returns, on the failure paths too.
  PyRef module_name(PyModule_GetNameObject(module));
  if (!module_name) return -1;
  for (PyMethodDef& def : free_functions) {
    // The PyMethodDef must outlive the function object, which the static table guarantees; no
    // class is passed, so the entries are plain module functions.
    PyObject* function = PyCMethod_New(&def, module, module_name.get(), nullptr);
    if (add_public_attribute(module, def.ml_name, function) < 0) return -1;
  }
  // The dictionary classes follow the free functions.
  return add_dictionary_classes(module);
}

// The Py_mod_exec step, run on each new module object: the check, the error type, the main-thread
// note, then the attributes, each failure returning -1 with an exception set.
int module_exec(PyObject* module) {
  if (!PyModule_Check(module)) {
    PyErr_SetString(PyExc_TypeError, "_orvel can only be executed into a module object");
    return -1;
  }
  if (fatal_error_type_ready() < 0) return -1;
  // Only the first execution in the main interpreter looks up the main thread; later runs and
  // subinterpreters pass straight through. This must happen before any computation asks
  // receives_signals.
  if (!note_main_thread()) return -1;
  return module_body(module);
}

// The {0, nullptr} entry ends the table. Py_mod_gil is listed only where the headers define it,
// declaring the module fit for running without the GIL.
PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
#ifdef Py_mod_gil
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
#endif
    {0, nullptr},
};

// m_size 0 keeps no per-module state, and m_methods is nullptr because module_body adds the
// functions itself.
PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "_orvel",
    "",
    0,
    nullptr,
    module_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

}  // namespace orvel::py

// Multi-phase init returns the definition; the import machinery creates the module and then runs
// module_exec.
PyMODINIT_FUNC PyInit__orvel() { return PyModuleDef_Init(&orvel::py::module_definition); }
