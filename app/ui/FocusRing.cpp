/*
 * Keeps a list of targets, the index of the selected one and a shown flag, and draws four bars
 * around the selected object. Attach builds the bars and SetTargets supplies the list; OnKey then
 * turns arrows into an adjustment or a Move, and choose keys into the target's callback. A move
 * ends in Select, which runs reveal before Update, so the ring is placed where the object has
 * scrolled to. Targets hold plain pointers and references, so their objects must live as long as
 * they are listed.
 */
#include "app/ui/FocusRing.h"

#include "app/ui/Theme.h"
#include "app/ui/Widgets.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Toggle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace octopad::app {

namespace {
const char* const BARS[] = {"Top", "Bottom", "Left", "Right"};

bool Usable(const engine::Object* aObject) {
    if (aObject == nullptr || !aObject->IsActiveInHierarchy()) return false;
    // A button's or switch's own flag decides; an object with neither is usable whenever it is
    // active.
    if (const auto* button = aObject->GetComponent<engine::Button>()) return button->Interactable();
    if (const auto* toggle = aObject->GetComponent<engine::Toggle>()) return toggle->interactable;
    return true;
}
} // namespace

FocusRing::Target FocusRing::ButtonTarget(engine::Button& aButton) {
    return {&aButton.GetObject(), [&aButton] { aButton.Click(); }, {}, {}};
}

FocusRing::Target FocusRing::ToggleTarget(engine::Toggle& aToggle) {
    return {&aToggle.GetObject(), [&aToggle] { aToggle.SetIsOn(!aToggle.IsOn()); }, {}, {}};
}

void FocusRing::Attach(engine::Object& aCanvas, const std::string& aName) {
    _ring = &aCanvas.AddChild(aName);
    // The bars ignore raycasts, so the ring on top does not take presses meant for what lies under
    // it.
    for (const char* bar : BARS)
        Widgets::Panel(_ring->AddChild(bar), Theme::TEXT).raycastTarget = false;
    _ring->SetActive(false);
}

void FocusRing::SetTargets(std::vector<Target> aTargets) {
    _targets = std::move(aTargets);
    // Keeps the index where the new list allows: 5 with three targets becomes 2, and an empty list
    // gives 0, for which SelectedObject returns null.
    _selected = std::clamp(_selected, 0, std::max(int(_targets.size()) - 1, 0));
    Update();
}

engine::Object* FocusRing::SelectedObject() const {
    return _selected < int(_targets.size()) ? _targets[size_t(_selected)].object : nullptr;
}

bool FocusRing::IsChooseKey(engine::Key aKey) {
    using K = engine::Key;
    return aKey == K::Enter || aKey == K::Space || aKey == K::PadA || aKey == K::PadStart;
}

bool FocusRing::IsBackKey(engine::Key aKey) {
    return aKey == engine::Key::Escape || aKey == engine::Key::PadB;
}

bool FocusRing::OnKey(const engine::KeyEvent& aEvent) {
    // Repeats pass, so a held arrow keeps moving; the choose keys reject them further down, so
    // holding one chooses once.
    if (!aEvent.pressed || _targets.empty()) return false;
    using K = engine::Key;
    int dx = 0, dy = 0;
    switch (aEvent.key) {
    case K::Up:
    case K::PadUp: dy = -1; break;
    case K::Down:
    case K::PadDown: dy = 1; break;
    case K::Left:
    case K::PadLeft: dx = -1; break;
    case K::Right:
    case K::PadRight: dx = 1; break;
    default: break;
    }
    if (!Usable(SelectedObject())) {
        // The selected target went away (a dialog closed, a list changed): the first usable one.
        for (int i = 0; i < int(_targets.size()); ++i)
            if (Usable(_targets[size_t(i)].object)) {
                _selected = i;
                break;
            }
    }
    if (dx != 0 || dy != 0) {
        if (!_shown) { // the first arrow shows where the selection is
            _shown = true;
            Select(_selected);
            return true;
        }
        const Target& current = _targets[size_t(_selected)];
        if (dx != 0 && current.adjust) {
            current.adjust(dx);
            return true;
        }
        // The arrow counts as handled even when nothing lies that way.
        Move(dx, dy);
        return true;
    }
    if (IsChooseKey(aEvent.key) && !aEvent.repeat) {
        const Target& current = _targets[size_t(_selected)];
        // Still unusable after the search above means that no target is usable.
        if (!Usable(current.object) || !current.choose) return false;
        _shown = true;
        current.choose();
        return true;
    }
    return false;
}

bool FocusRing::Move(int aDx, int aDy) {
    const engine::Object* from = SelectedObject();
    if (from == nullptr) return false;
    const engine::Vec2 c = from->ScreenRect().Center();
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (int i = 0; i < int(_targets.size()); ++i) {
        if (i == _selected || !Usable(_targets[size_t(i)].object)) continue;
        const engine::Vec2 p = _targets[size_t(i)].object->ScreenRect().Center();
        // along is the distance between centres in the pressed direction, across the distance
        // sideways, which counts double. For Right, a target 100 right and 10 down scores 100 + 20
        // = 120 and beats one 60 right and 40 down with 60 + 80 = 140.
        const float along = (p.x - c.x) * float(aDx) + (p.y - c.y) * float(aDy);
        const float across = std::fabs((p.x - c.x) * float(aDy) + (p.y - c.y) * float(aDx));
        if (along <= 1.0f) continue; // not in that direction
        const float score = along + 2.0f * across;
        // On a tie the target earlier in the list wins.
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best < 0) return false;
    Select(best);
    return true;
}

void FocusRing::Select(int aIndex) {
    if (aIndex < 0 || aIndex >= int(_targets.size())) return;
    _selected = aIndex;
    if (_targets[size_t(aIndex)].reveal) _targets[size_t(aIndex)].reveal();
    Update();
}

void FocusRing::Show() {
    _shown = true;
    Update();
}

void FocusRing::Hide() {
    _shown = false;
    Update();
}

void FocusRing::Update() {
    if (_ring == nullptr) return;
    const engine::Object* target = SelectedObject();
    // _shown is left alone here, so the ring returns by itself once its target is usable again.
    const bool visible = _shown && Usable(target);
    if (_ring->ActiveSelf() != visible) _ring->SetActive(visible);
    if (!visible) return;
    _ring->SetAsLastSibling();
    const engine::Rect r = target->ScreenRect();
    // SetRect takes the parent's local units, so the corner is converted; the size carries over
    // because those units are screen pixels.
    const engine::Vec2 origin =
        _ring->Parent() != nullptr ? _ring->Parent()->ScreenToLocal({r.x, r.y}) : engine::Vec2{r.x, r.y};
    // A twentieth of the shorter side in whole pixels, at least 2: a 200 x 90 target gives 4, a
    // 300 x 30 one gives 2.
    const float t = std::max(std::floor(std::min(r.w, r.h) / 20.0f), 2.0f); // the ring's thickness
    _ring->SetRect(origin.x - t, origin.y - t, r.w + 2 * t, r.h + 2 * t);
    // The bars are placed relative to the ring, which reaches t beyond the target on each side:
    // 200 x 90 with t = 4 gives 208 x 98, so Bottom starts at y = 94 and Right at x = 204.
    const float w = r.w + 2 * t, h = r.h + 2 * t;
    _ring->FindChild("Top")->SetRect(0, 0, w, t);
    _ring->FindChild("Bottom")->SetRect(0, h - t, w, t);
    _ring->FindChild("Left")->SetRect(0, 0, t, h);
    _ring->FindChild("Right")->SetRect(w - t, 0, t, h);
}

} // namespace octopad::app
