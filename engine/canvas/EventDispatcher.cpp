/*
 * Turns pointer positions and keys into calls on the receivers of canvas objects.
 * PointerInputModule feeds the current dispatcher each frame; a press is resolved by raycast and
 * remembered per pointer id, and later moves and the release look it up there. Keys go by focus
 * and by the topmost open panel instead. Handlers may change the scene while being called, so
 * state is updated before they run and component lists are copied.
 */
#include "engine/canvas/EventDispatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/Canvas.h"
#include "engine/canvas/Dropdown.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/ModalArea.h"
#include "engine/core/PointerClaims.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"

namespace engine::canvas {
namespace {

// The enabled dispatchers in the order they were enabled. Weak pointers keep the list from
// prolonging a component's life, and the reset hook, registered once on first use, empties it with
// the other static state.
std::vector<std::weak_ptr<Component>>& enabledDispatchers() {
  static std::vector<std::weak_ptr<Component>> list;
  static bool registered = [] {
    StaticState::registerReset([] { enabledDispatchers().clear(); });
    return true;
  }();
  (void)registered;
  return list;
}

bool live(const Component& c) { return c.isActiveAndEnabled(); }

// The object itself or its nearest ancestor with a live receiver of kind R.
template <class R>
SceneObject* receiverFor(SceneObject* o) {
  // A disabled receiver does not stop the search; it goes on to the parent.
  for (; o; o = o->parent())
    for (auto& c : o->components())
      if (dynamic_cast<R*>(c.get()) && live(*c)) return o;
  return nullptr;
}

template <class R, class F>
void deliver(SceneObject* o, F&& f) {
  if (!o) return;
  // Iterates over a copy, as a receiver may add or remove components. Liveness is tested just
  // before each call, so a component disabled by an earlier receiver is passed over.
  auto comps = o->components();
  for (auto& c : comps)
    if (auto* r = dynamic_cast<R*>(c.get()); r && live(*c)) f(*r);
}

// Registered during static initialisation, so the canvas claims the pointer without any dispatcher
// having to exist.
const bool canvasClaimsRegistered = [] {
  PointerClaims::add(
      [](const World& world, Vec2 screen) { return EventDispatcher::raycast(world, screen) != nullptr; });
  return true;
}();

}  // namespace

EventDispatcher* EventDispatcher::current() {
  // The cast holds because only EventDispatcher::onEnable adds entries.
  for (auto& w : enabledDispatchers())
    if (auto c = w.lock(); c && live(*c)) return static_cast<EventDispatcher*>(c.get());
  return nullptr;
}

void EventDispatcher::onEnable() { enabledDispatchers().push_back(weak_from_this()); }

void EventDispatcher::onDisable() {
  std::erase_if(enabledDispatchers(), [this](const std::weak_ptr<Component>& w) {
    auto c = w.lock();
    return !c || c.get() == this;
  });
  // Forgets held pointers: a release arriving after the dispatcher is enabled again finds no press
  // and does nothing.
  presses_.clear();
}

// Elements arrive back to front, so each match overwrites the one before and the last is topmost.
// An open panel overwrites without any position test, which blocks everything drawn before it even
// outside its rectangle.
SceneObject* EventDispatcher::raycast(const World& world, Vec2 position) {
  SceneObject* top = nullptr;
  walkCanvases(world, [&](const CanvasElement& e) {
    // The open panel itself is the hit where nothing of it or above it is.
    if (auto* modal = e.object->getComponent<ModalArea>(); modal && modal->enabled()) top = e.object;
    if (e.clip && !e.clip->contains(position)) return;
    if (!e.screenRect.contains(position)) return;
    for (auto* g : e.object->getComponents<Graphic>())
      if (g->raycastTarget && g->enabled()) {
        top = e.object;
        return;
      }
  });
  return top;
}

// Open lists get the press before anything else. Returning true consumes it: pointerDown then
// records no press, so the matching release makes no click. That is why pressing an open
// dropdown's own control closes it without opening it again.
bool EventDispatcher::handleOpenDropdown(Vec2 position) {
  auto open = world().findObjectsOfType<Dropdown>();
  std::erase_if(open, [](Dropdown* d) { return !d->isExpanded(); });
  if (open.empty()) return false;
  Dropdown* top = open.back();
  for (int i = 0; i < static_cast<int>(top->options().size()); ++i)
    if (auto r = top->choiceRect(i); r && r->contains(position)) {
      top->pick(i);
      return true;
    }
  for (auto* d : open) d->collapse();
  return true;
}

void EventDispatcher::pointerDown(Vec2 position, int pointerId) {
  if (handleOpenDropdown(position)) return;
  SceneObject* hit = raycast(position);
  PointerEvent e{position, pointerId, {}};

  // A press on anything but the focused control takes the focus away; a control that accepts
  // the press takes it (Selectable::onPointerDown).
  SceneObject* selectable = receiverFor<Selectable>(hit);
  // Done before the press is delivered, so a field's onEndEdit runs before the newly pressed
  // control reacts.
  if (focused() && selectable != focused()) setFocus(nullptr);

  SceneObject* pressed = receiverFor<PointerDownReceiver>(hit);
  // The three targets are searched separately and may be different ancestors: a press on a button
  // inside a draggable area can give the down and click to the button and the drag to the area.
  Press p{pressed, receiverFor<PointerClickReceiver>(hit), receiverFor<DragReceiver>(hit), position};
  presses_[pointerId] = p;
  deliver<PointerDownReceiver>(pressed, [&](PointerDownReceiver& r) { r.onPointerDown(e); });
}

void EventDispatcher::pointerMove(Vec2 position, int pointerId) {
  auto it = presses_.find(pointerId);
  // Movement without a recorded press is ignored; there is no hover.
  if (it == presses_.end()) return;
  PointerEvent e{position, pointerId, position - it->second.last};
  it->second.last = position;
  if (e.delta == Vec2{}) return;
  deliver<DragReceiver>(it->second.dragTarget.get(), [&](DragReceiver& r) { r.onDrag(e); });
}

void EventDispatcher::pointerUp(Vec2 position, int pointerId) {
  auto it = presses_.find(pointerId);
  if (it == presses_.end()) return;
  // Copied and erased first, so a handler that starts a new press with this id does not lose it.
  Press p = it->second;
  presses_.erase(it);
  PointerEvent e{position, pointerId, position - p.last};
  deliver<PointerUpReceiver>(p.pressed.get(), [&](PointerUpReceiver& r) { r.onPointerUp(e); });
  // The raycast comes after the up handlers, so anything they moved or hid already counts when
  // deciding on the click.
  SceneObject* over = receiverFor<PointerClickReceiver>(raycast(position));
  if (over && over == p.clickTarget.get())
    deliver<PointerClickReceiver>(over, [&](PointerClickReceiver& r) { r.onPointerClick(e); });
}

void EventDispatcher::click(Vec2 position, int pointerId) {
  pointerDown(position, pointerId);
  pointerUp(position, pointerId);
}

void EventDispatcher::scroll(Vec2 position, float delta) {
  deliver<ScrollReceiver>(receiverFor<ScrollReceiver>(raycast(position)),
                          [&](ScrollReceiver& r) { r.onScroll(position, delta); });
}

SceneObject* EventDispatcher::keyboardTarget() const {
  SceneObject* f = focused();
  ModalArea* panel = ModalArea::top(world());
  // A field left focused under a panel that opened over it takes nothing.
  if (f && f->getComponent<InputField>() && (!panel || f->isDescendantOf(panel->object()))) return f;
  return panel ? &panel->object() : f;
}

void EventDispatcher::enterText(const std::string& utf8) {
  deliver<FocusReceiver>(keyboardTarget(), [&](FocusReceiver& r) { r.onTextEntered(utf8); });
}

void EventDispatcher::press(Selectable& control) {
  if (!control.isInteractable()) return;
  SceneObject& o = control.object();
  // Holds the object, as one of the three handlers may remove it from the scene.
  auto keep = o.selfPointer();
  const Rect r = elementSpace(o) ? elementSpace(o)->screenRect() : Rect{};
  PointerEvent e{r.center(), -1, {}};
  // Bypasses raycast and presses_, so it works on a covered control and leaves held pointers
  // alone. Only receivers on the object itself are called, not those of its ancestors.
  deliver<PointerDownReceiver>(&o, [&](PointerDownReceiver& x) { x.onPointerDown(e); });
  deliver<PointerUpReceiver>(&o, [&](PointerUpReceiver& x) { x.onPointerUp(e); });
  deliver<PointerClickReceiver>(&o, [&](PointerClickReceiver& x) { x.onPointerClick(e); });
}

void EventDispatcher::pressKey(Key key, bool shift) {
  SceneObject* f = focused();
  ModalArea* panel = ModalArea::top(world());
  // What a tap would act on: a button, toggle or dropdown (not a field or a scrollbar).
  Selectable* focusedControl = nullptr;
  if (f)
    for (auto* s : f->getComponents<Selectable>())
      if (dynamic_cast<PointerClickReceiver*>(s)) focusedControl = s;
  const bool typing = f && f->getComponent<InputField>();
  switch (key) {
    case Key::Tab:
      moveFocus(shift ? -1 : 1);
      return;
    case Key::Escape:
    case Key::Back:
      if (panel && panel->closeButton) press(*panel->closeButton);
      return;
    case Key::Space:
      if (focusedControl && !typing) return press(*focusedControl);
      break;
    case Key::Return:
      if (focusedControl && !typing) return press(*focusedControl);
      // Goes to the focused object, not keyboardTarget(). An InputField answers by giving up the
      // focus, which fires onEndEdit before the main button is tried.
      deliver<FocusReceiver>(f, [&](FocusReceiver& r) { r.onKey(key); });
      // The end of the edit may have made the main button interactable (validation on end edit).
      if (panel && panel->mainButton) press(*panel->mainButton);
      return;
    default:
      break;
  }
  deliver<FocusReceiver>(keyboardTarget(), [&](FocusReceiver& r) { r.onKey(key); });
}

void EventDispatcher::moveFocus(int step) {
  ModalArea* panel = ModalArea::top(world());
  struct Stop {
    SceneObject* object;
    Rect rect;
  };
  std::vector<Stop> stops;
  walkCanvases(world(), [&](const CanvasElement& e) {
    if (panel && !e.object->isDescendantOf(panel->object())) return;
    // Skips a control whose centre is scrolled out of its mask, so the focus does not land on
    // something hidden.
    if (e.screenRect.isEmpty() || (e.clip && !e.clip->contains(e.screenRect.center()))) return;
    for (auto* s : e.object->getComponents<Selectable>())
      if (s->isInteractable()) {
        stops.push_back({e.object, e.screenRect});
        return;
      }
  });
  if (stops.empty()) return;
  // Controls whose tops are within a few pixels of each other sit on one row.
  constexpr float kRow = 12;
  std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) {
    // y grows upwards, so the larger top comes first. Tops at 300 and 295 count as one row and are
    // ordered by their left edges.
    if (std::abs(a.rect.max.y - b.rect.max.y) > kRow) return a.rect.max.y > b.rect.max.y;
    return a.rect.min.x < b.rect.min.x;
  });
  const int n = static_cast<int>(stops.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (stops[i].object == focused()) at = i;
  // Without a current stop, forward starts at the first and backward at the last. Otherwise it
  // wraps: with three stops, 2 + 1 gives 0, and 0 - 1 gives -1 % 3 + 3 = 2. Adding n is needed
  // because % keeps the negative sign.
  const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  setFocus(stops[next].object);
}

void EventDispatcher::setFocus(SceneObject* object) {
  SceneObject* old = focused();
  if (old == object) return;
  // Set before anyone is told, so a handler that asks for the same focus again returns at the
  // check above instead of recursing.
  focused_ = Ref<SceneObject>(object);
  // The old receivers are told even when disabled: InputField::onDisable relies on this to end its
  // edit. New receivers must be live.
  if (old) {
    auto comps = old->components();
    for (auto& c : comps)
      if (auto* r = dynamic_cast<FocusReceiver*>(c.get())) r->onFocusLost();
  }
  deliver<FocusReceiver>(object, [](FocusReceiver& r) { r.onFocus(); });
}

void PointerInputModule::update() {
  auto* d = object().getComponent<EventDispatcher>();
  if (!d || d != EventDispatcher::current()) return;
  Vec2 mouse = Input::mousePosition();
  if (Input::getMouseButtonDown(0))
    d->pointerDown(mouse, -1);
  else if (Input::getMouseButton(0) && !(mouse == lastMouse_))
    d->pointerMove(mouse, -1);
  // Not an else branch: a button pressed and released within one frame must produce both calls, or
  // the click would be lost.
  if (Input::getMouseButtonUp(0)) d->pointerUp(mouse, -1);
  lastMouse_ = mouse;
  for (const Touch& t : Input::touches()) {
    switch (t.phase) {
      case TouchPhase::Began:
        d->pointerDown(t.position, t.fingerId);
        break;
      case TouchPhase::Moved:
        d->pointerMove(t.position, t.fingerId);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        d->pointerUp(t.position, t.fingerId);
        break;
      case TouchPhase::Stationary:
        break;
    }
  }
  if (Input::mouseScrollDelta() != 0) d->scroll(mouse, Input::mouseScrollDelta());
  for (const Keystroke& k : Input::keystrokes()) {
    if (k.isText())
      d->enterText(k.text);
    else
      d->pressKey(k.key, Input::getKey(Key::Shift));
  }
}

}  // namespace engine::canvas
