#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The full name of a type with its namespaces joined by points: "Company.Framework.Managers.Manager".
std::string typeFullName(const std::type_info& type);

template <class T>
std::string typeFullName() {
  return typeFullName(typeid(T));
}

template <class T>
std::string typeFullName(const T& value) {
  return typeFullName(typeid(value));
}

}  // namespace engine
