#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine::device {

// The bridge to the device's Java side: a class is reached by its Java name, static fields and
// object fields are read by name, methods are called by name with boxed arguments, and the app's
// references to Java objects are released when it no longer needs them.
//
// Builds for this machine have no Java virtual machine; the classes are served by the emulated
// Android device of AndroidEmulation.h.
//
// Every failure on the far side (no such class, method or field, a wrong argument, an exception
// thrown by the Java code, a call on a released reference) raises JavaError, whose text starts
// with the Java exception's class name, as the caller of a real bridge would see it.
class JavaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JavaPeer;
class JavaObject;
using JavaPeerPtr = std::shared_ptr<JavaPeer>;
using JavaObjectPtr = std::shared_ptr<JavaObject>;
using JavaBytes = std::vector<uint8_t>;

// A boxed value crossing the bridge: null, a boolean, an int, a string (also a CharSequence), a
// byte array, or an object.
using JavaValue = std::variant<std::monostate, bool, int, std::string, JavaBytes, JavaPeerPtr>;
using JavaArgs = std::vector<JavaValue>;

// The far side of one Java object: what its methods and fields do.
class JavaPeer {
 public:
  virtual ~JavaPeer() = default;
  virtual std::string className() const = 0;
  // The defaults raise NoSuchMethodError / NoSuchFieldError.
  virtual JavaValue call(std::string_view method, const JavaArgs& args);
  virtual JavaValue field(std::string_view name) const;
};

// The far side of one Java class: its static fields and static methods.
class JavaClassPeer {
 public:
  virtual ~JavaClassPeer() = default;
  virtual JavaValue staticField(std::string_view name) const;
  virtual JavaValue callStatic(std::string_view method, const JavaArgs& args);
};

namespace java_detail {

[[noreturn]] void throwCast(std::string_view what, std::string_view wanted, const JavaValue& got);
JavaValue box(const JavaObject& object);

inline JavaValue box(std::nullptr_t) { return std::monostate{}; }
inline JavaValue box(bool v) { return v; }
inline JavaValue box(int v) { return v; }
inline JavaValue box(std::string v) { return v; }
inline JavaValue box(const char* v) { return std::string(v); }
inline JavaValue box(JavaBytes v) { return v; }
inline JavaValue box(JavaValue v) { return v; }
JavaValue box(const JavaObjectPtr& object);

template <class R>
R unbox(JavaValue value, std::string_view what);

}  // namespace java_detail

// The app's reference to a Java object. Dispose releases it early (the destructor does so too);
// any use of a released reference raises JavaError.
class JavaObject {
 public:
  explicit JavaObject(JavaPeerPtr peer);
  JavaObject(const JavaObject&) = delete;
  JavaObject& operator=(const JavaObject&) = delete;

  // Calls a method by name. R is void, bool, int, std::string, JavaBytes or JavaObjectPtr (a
  // Java null gives nullptr).
  template <class R = void, class... A>
  R Call(std::string_view method, A&&... args) {
    JavaValue result = peer(method).call(method, JavaArgs{java_detail::box(std::forward<A>(args))...});
    if constexpr (!std::is_void_v<R>) return java_detail::unbox<R>(std::move(result), method);
  }
  template <class R>
  R Get(std::string_view fieldName) const {
    return java_detail::unbox<R>(peer(fieldName).field(fieldName), fieldName);
  }

  void Dispose() { peer_.reset(); }
  bool isReleased() const { return !peer_; }
  std::string className() const;
  const JavaPeerPtr& peerPointer() const;

 private:
  JavaPeer& peer(std::string_view use) const;
  JavaPeerPtr peer_;
};

// The app's reference to a Java class, found by its name ("android.content.pm.PackageManager").
class JavaClass {
 public:
  // Raises JavaError (java.lang.ClassNotFoundException) when the device has no such class.
  explicit JavaClass(std::string name);
  JavaClass(const JavaClass&) = delete;
  JavaClass& operator=(const JavaClass&) = delete;

  template <class R>
  R GetStatic(std::string_view fieldName) const {
    return java_detail::unbox<R>(peer(fieldName).staticField(fieldName), fieldName);
  }
  template <class R = void, class... A>
  R CallStatic(std::string_view method, A&&... args) {
    JavaValue result = peer(method).callStatic(method, JavaArgs{java_detail::box(std::forward<A>(args))...});
    if constexpr (!std::is_void_v<R>) return java_detail::unbox<R>(std::move(result), method);
  }

  void Dispose() { peer_.reset(); }
  const std::string& name() const { return name_; }

 private:
  JavaClassPeer& peer(std::string_view use) const;
  std::string name_;
  std::shared_ptr<JavaClassPeer> peer_;
};

// The Java class of the player activity that runs the app.
inline constexpr const char* JAVA_PLAYER_CLASS = "engine.player.PlayerActivity";

namespace java_detail {

template <class R>
R unbox(JavaValue value, std::string_view what) {
  if constexpr (std::is_same_v<R, JavaObjectPtr>) {
    if (std::holds_alternative<std::monostate>(value)) return nullptr;
    if (auto* p = std::get_if<JavaPeerPtr>(&value)) {
      if (!*p) return nullptr;
      return std::make_shared<JavaObject>(std::move(*p));
    }
    throwCast(what, "an object", value);
  } else if constexpr (std::is_same_v<R, bool> || std::is_same_v<R, int> || std::is_same_v<R, std::string> ||
                       std::is_same_v<R, JavaBytes>) {
    if (auto* v = std::get_if<R>(&value)) return std::move(*v);
    throwCast(what,
              std::is_same_v<R, bool>          ? "a boolean"
              : std::is_same_v<R, int>         ? "an int"
              : std::is_same_v<R, std::string> ? "a string"
                                               : "a byte array",
              value);
  } else {
    static_assert(!sizeof(R), "a Java value unboxes to bool, int, std::string, JavaBytes or JavaObjectPtr");
  }
}

}  // namespace java_detail

}  // namespace engine::device
