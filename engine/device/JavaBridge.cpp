/*
 * Holds the parts of the Java bridge that need no template: the errors for unknown members, the
 * boxing of object references and the checks on released ones. A JavaClass finds its peer by name
 * in AndroidEmulation, and calls then go through peer(), which throws once the reference is
 * disposed.
 */
#include "engine/device/JavaBridge.h"

#include "engine/device/AndroidEmulation.h"

namespace engine::device {

namespace {

// The cases follow the order of JavaValue's alternatives, so reordering the variant means changing
// them too.
std::string kindOf(const JavaValue& v) {
  switch (v.index()) {
    case 0:
      return "null";
    case 1:
      return "a boolean";
    case 2:
      return "an int";
    case 3:
      return "a string";
    case 4:
      return "a byte array";
    default:
      return "an object";
  }
}

}  // namespace

JavaValue JavaPeer::call(std::string_view method, const JavaArgs& args) {
  throw JavaError("java.lang.NoSuchMethodError: " + className() + "." + std::string(method) + " with " +
                  std::to_string(args.size()) + " argument(s)");
}

JavaValue JavaPeer::field(std::string_view name) const {
  throw JavaError("java.lang.NoSuchFieldError: " + className() + "." + std::string(name));
}

JavaValue JavaClassPeer::staticField(std::string_view name) const {
  throw JavaError("java.lang.NoSuchFieldError: static " + std::string(name));
}

JavaValue JavaClassPeer::callStatic(std::string_view method, const JavaArgs&) {
  throw JavaError("java.lang.NoSuchMethodError: static " + std::string(method));
}

namespace java_detail {

// Reading an int result of "size" as a string gives "java.lang.ClassCastException: size gave an
// int, not a string".
void throwCast(std::string_view what, std::string_view wanted, const JavaValue& got) {
  throw JavaError("java.lang.ClassCastException: " + std::string(what) + " gave " + kindOf(got) + ", not " +
                  std::string(wanted));
}

JavaValue box(const JavaObject& object) { return object.peerPointer(); }

// A null pointer becomes Java null, while a pointer to a released object raises JavaError.
JavaValue box(const JavaObjectPtr& object) {
  if (!object) return std::monostate{};
  return object->peerPointer();
}

}  // namespace java_detail

JavaObject::JavaObject(JavaPeerPtr peer) : peer_(std::move(peer)) {
  if (!peer_) throw JavaError("java.lang.NullPointerException: a reference to no object");
}

JavaPeer& JavaObject::peer(std::string_view use) const {
  if (!peer_) throw JavaError("java.lang.IllegalStateException: " + std::string(use) + " on a released reference");
  return *peer_;
}

const JavaPeerPtr& JavaObject::peerPointer() const {
  if (!peer_) throw JavaError("java.lang.IllegalStateException: a released reference passed as an argument");
  return peer_;
}

// "getClass" only labels the error for a released reference; no Java method of that name is
// called.
std::string JavaObject::className() const { return peer("getClass").className(); }

// name_ is declared before peer_ and so initialized first, which lets the lookup use it after the
// argument was moved.
JavaClass::JavaClass(std::string name) : name_(std::move(name)), peer_(AndroidEmulation::findClass(name_)) {
  if (!peer_) throw JavaError("java.lang.ClassNotFoundException: " + name_);
}

// name_ outlives Dispose, so the message can still say which class was released.
JavaClassPeer& JavaClass::peer(std::string_view use) const {
  if (!peer_) throw JavaError("java.lang.IllegalStateException: " + std::string(use) + " on a released class " + name_);
  return *peer_;
}

}  // namespace engine::device
