// The type objects of JapaneseDictionary and ChineseDictionary: frozen value
// types that Python cannot instantiate, with no attribute dictionary, no
// weak references and no doc text. Their names carry no module, so Python
// reports their module as "builtins".
#include <memory>
#include <optional>
#include <string>

#include "python/dictionary_classes.hpp"
#include "python/dictionary_language.hpp"
#include "python/dictionary_methods.hpp"
#include "python/method_entries.hpp"
#include "python/module_attributes.hpp"
#include "python/signatures.hpp"

namespace orvel::py {

namespace {

// The two static methods come first, then (after the properties) the
// fifteen metric methods; see add_metric_methods.
template <class Lang>
PyMethodDef loader_methods[] = {
    method_entry<method_signature::load_payload<Lang>, dictionary_load_payload<Lang>, METH_STATIC>(),
    method_entry<method_signature::load_bundle<Lang>, dictionary_load_bundle<Lang>, METH_STATIC>(),
    {nullptr, nullptr, 0, nullptr},
};

// Unlike loader_methods this array ends with no null entry. It is never given to PyType_Ready as
// tp_methods, and add_metric_methods walks it with a range-for that stops at the array's bound.
// The order here is the order the descriptors are stored in the type's dictionary.
template <class Lang>
PyMethodDef metric_methods[] = {
    method_entry<method_signature::distance<Lang>, dictionary_distance<Lang>>(),
    method_entry<method_signature::damerau_distance<Lang>, dictionary_damerau_distance<Lang>>(),
    method_entry<method_signature::combined_distance<Lang>, dictionary_combined_distance<Lang>>(),
    method_entry<method_signature::within_distance<Lang>, dictionary_within_distance<Lang>>(),
    method_entry<method_signature::within_damerau_distance<Lang>, dictionary_within_damerau_distance<Lang>>(),
    method_entry<method_signature::normalized_similarity<Lang>, dictionary_normalized_similarity<Lang>>(),
    method_entry<method_signature::normalized_distance<Lang>, dictionary_normalized_distance<Lang>>(),
    method_entry<method_signature::ratio<Lang>, dictionary_ratio<Lang>>(),
    method_entry<method_signature::partial_distance_alignment<Lang>, dictionary_partial_distance_alignment<Lang>>(),
    method_entry<method_signature::partial_ratio_alignment<Lang>, dictionary_partial_ratio_alignment<Lang>>(),
    method_entry<method_signature::cdist_distance<Lang>, dictionary_cdist_distance<Lang>>(),
    method_entry<method_signature::cdist_damerau_distance<Lang>, dictionary_cdist_damerau_distance<Lang>>(),
    method_entry<method_signature::cdist_combined_distance<Lang>, dictionary_cdist_combined_distance<Lang>>(),
    method_entry<method_signature::cdist_normalized_similarity<Lang>, dictionary_cdist_normalized_similarity<Lang>>(),
    method_entry<method_signature::cdist_normalized_distance<Lang>, dictionary_cdist_normalized_distance<Lang>>(),
};

// One getter body serves every optional name field, chosen by the pointer-to-member Field. Name is
// used only to build the qualified name shown in the wrong-receiver TypeError.
template <class Lang, std::optional<std::string> DictionaryContents<Lang>::*Field, Literal Name>
PyObject* get_name(PyObject* self, void*) {
  const DictionaryContents<Lang>* contents = receiver_contents<Lang>(self, qualified_name<Lang, Name>());
  // receiver_contents has already set the TypeError, so the null is returned unchanged as the
  // getter's failure.
  if (contents == nullptr) return nullptr;
  const std::optional<std::string>& value = contents->*Field;
  // An empty optional reads as None in Python; it is not an empty string.
  if (!value) Py_RETURN_NONE;
  // The explicit size keeps any NUL bytes in the value. Decoding is strict UTF-8, so invalid bytes
  // make the getter fail with the decode error set.
  return PyUnicode_FromStringAndSize(value->data(), static_cast<Py_ssize_t>(value->size()));
}

// Only the two specializations below are defined, so a Lang without one has no definition to link
// against.
template <class Lang>
PyGetSetDef* name_properties();

template <>
PyGetSetDef* name_properties<JapaneseLanguage>() {
  using L = JapaneseLanguage;
  // The table is static because tp_getset keeps this pointer for the life of the type. The third
  // property reads the shared field third_name under a name fitting this language. The all-null
  // entry ends the table for PyType_Ready.
  static PyGetSetDef table[] = {
      {"artifact_name", get_name<L, &DictionaryContents<L>::artifact_name, "artifact_name">, nullptr, nullptr,
       nullptr},
      {"source_name", get_name<L, &DictionaryContents<L>::source_name, "source_name">, nullptr, nullptr, nullptr},
      {"reading_field", get_name<L, &DictionaryContents<L>::third_name, "reading_field">, nullptr, nullptr,
       nullptr},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  return table;
}

template <>
PyGetSetDef* name_properties<ChineseLanguage>() {
  using L = ChineseLanguage;
  // Same layout as the Japanese table; only the third property's Python name differs.
  static PyGetSetDef table[] = {
      {"artifact_name", get_name<L, &DictionaryContents<L>::artifact_name, "artifact_name">, nullptr, nullptr,
       nullptr},
      {"source_name", get_name<L, &DictionaryContents<L>::source_name, "source_name">, nullptr, nullptr, nullptr},
      {"pinyin_view", get_name<L, &DictionaryContents<L>::third_name, "pinyin_view">, nullptr, nullptr, nullptr},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  return table;
}

template <class Lang>
void dealloc(PyObject* self) {
  // The contents are deleted before tp_free, because the pointer lives inside the object's memory
  // that tp_free releases.
  delete reinterpret_cast<DictionaryObject<Lang>*>(self)->contents;
  Py_TYPE(self)->tp_free(self);
}

// Filled in by ready_type().
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
template <class Lang>
PyTypeObject type_object = {PyVarObject_HEAD_INIT(nullptr, 0)};
#pragma GCC diagnostic pop

// PyType_Ready puts a type's methods before its properties; the metric
// methods come after the properties, so they are added to the ready type.
template <class Lang>
int add_metric_methods(PyTypeObject* type) {
  for (PyMethodDef& def : metric_methods<Lang>) {
    PyObject* descriptor = PyDescr_NewMethod(type, &def);
    if (descriptor == nullptr) return -1;
    const int stored = PyDict_SetItemString(type->tp_dict, def.ml_name, descriptor);
    // The type's dictionary holds its own reference after a successful store, so the local
    // reference is dropped on both outcomes.
    Py_DECREF(descriptor);
    if (stored < 0) return -1;
  }
  // tp_dict changed after PyType_Ready, so the type's attribute lookup cache must be invalidated
  // or stale lookups could miss the new methods.
  PyType_Modified(type);
  return 0;
}

template <class Lang>
int ready_type() {
  PyTypeObject& t = type_object<Lang>;
  // The ready flag makes repeated calls return 0 without touching the type again.
  if (t.tp_flags & Py_TPFLAGS_READY) return 0;
  t.tp_name = Lang::kClassName.text;
  t.tp_basicsize = sizeof(DictionaryObject<Lang>);
  t.tp_itemsize = 0;
  t.tp_dealloc = dealloc<Lang>;
  // Python code cannot call the class, so objects come only from new_dictionary. Attributes of the
  // type cannot be set, and without Py_TPFLAGS_BASETYPE it cannot be subclassed.
  t.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE;
  t.tp_methods = loader_methods<Lang>;
  t.tp_getset = name_properties<Lang>();
  if (PyType_Ready(&t) < 0) return -1;
  // The metric methods can only be added once PyType_Ready has created tp_dict.
  return add_metric_methods<Lang>(&t);
}

}  // namespace

// The address is fixed. tp_alloc, however, is filled in only by PyType_Ready, so new_dictionary
// needs ready_type to have run first.
template <class Lang>
PyTypeObject* dictionary_type() {
  return &type_object<Lang>;
}

template <class Lang>
PyObject* new_dictionary(DictionaryContents<Lang> contents) {
  // The contents are owned by unique_ptr before allocation, so a failed tp_alloc frees them on
  // return. The object takes ownership only once it exists, and dealloc deletes them.
  auto owned = std::make_unique<DictionaryContents<Lang>>(std::move(contents));
  PyTypeObject* type = dictionary_type<Lang>();
  PyObject* self = type->tp_alloc(type, 0);
  if (self == nullptr) return nullptr;
  reinterpret_cast<DictionaryObject<Lang>*>(self)->contents = owned.release();
  return self;
}

template <class Lang>
const DictionaryContents<Lang>* receiver_contents(PyObject* self, const char* qualified_method) {
  // PyObject_TypeCheck accepts the type or a subtype. A null self still gets a message, naming
  // "nothing" as the received type.
  if (self == nullptr || !PyObject_TypeCheck(self, dictionary_type<Lang>())) {
    PyErr_Format(PyExc_TypeError, "%s() needs a %s object, not %s", qualified_method, Lang::kClassName.text,
                 self == nullptr ? "nothing" : Py_TYPE(self)->tp_name);
    return nullptr;
  }
  return reinterpret_cast<DictionaryObject<Lang>*>(self)->contents;
}

// These explicit instantiations let other translation units, which see only the declarations, link
// for both languages.
template PyTypeObject* dictionary_type<JapaneseLanguage>();
template PyTypeObject* dictionary_type<ChineseLanguage>();
template PyObject* new_dictionary<JapaneseLanguage>(DictionaryContents<JapaneseLanguage>);
template PyObject* new_dictionary<ChineseLanguage>(DictionaryContents<ChineseLanguage>);
template const DictionaryContents<JapaneseLanguage>* receiver_contents<JapaneseLanguage>(PyObject*, const char*);
template const DictionaryContents<ChineseLanguage>* receiver_contents<ChineseLanguage>(PyObject*, const char*);

int add_dictionary_classes(PyObject* module) {
  // Both types are readied before either is published, so the module never exposes a type that is
  // not ready.
  if (ready_type<JapaneseLanguage>() < 0 || ready_type<ChineseLanguage>() < 0) return -1;
  PyObject* ja = reinterpret_cast<PyObject*>(dictionary_type<JapaneseLanguage>());
  // Py_NewRef hands the call its own strong reference to the static type. A failure here stops
  // before ChineseDictionary is added.
  if (add_public_attribute(module, "JapaneseDictionary", Py_NewRef(ja)) < 0) return -1;
  PyObject* zh = reinterpret_cast<PyObject*>(dictionary_type<ChineseLanguage>());
  return add_public_attribute(module, "ChineseDictionary", Py_NewRef(zh));
}

}  // namespace orvel::py
