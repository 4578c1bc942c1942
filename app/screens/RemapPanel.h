// The settings' page of key bindings: a list of every entry of one device (the keyboard, or a
// connected controller: a tap on the device button goes to the next one) with the key or
// button it holds. Tap an entry, then press the key (on the keyboard) or the button (on that
// controller) to bind; Escape cancels. A key another entry holds moves to the tapped entry and
// the line below the device says which entry lost it. RESET gives the device its defaults.
// Every change is stored in the preferences at once (a controller's by its GUID).
#pragma once

#include "app/input/InputBindings.h"
#include "engine/Component.h"
#include "engine/KeyEvent.h"

#include <string>
#include <vector>

namespace octopad::engine {
class Button;
class Image;
class Label;
class Object;
} // namespace octopad::engine

namespace octopad::app {

class RemapPanel : public engine::Component {
  public:
    // Builds the page (hidden) under aParent and adds the script to it.
    static RemapPanel& Build(engine::Object& aParent);

    void Open();
    void Close();
    bool IsOpen() const;
    // A key while the page is open: binds it, or cancels (Escape). Escape while no entry
    // waits for a key closes the page.
    void HandleKey(const engine::KeyEvent& aEvent);
    // Places the page in the rectangle (its parent's units).
    void Layout(float aX, float aY, float aWidth, float aHeight);

    // The entry waiting for a key (-1: none), the line under the device, and the bindings shown.
    int Capturing() const { return _capturing; }
    const std::string& StatusText() const { return _status; }
    const InputBindings& Bindings() const { return _bindings; }
    // The controller's GUID whose bindings are shown ("" for the keyboard).
    const std::string& DeviceGuid() const { return _guid; }

    void Update() override;

  private:
    struct Row {
        engine::Object* object = nullptr;
        engine::Image* image = nullptr;
        engine::Label* caption = nullptr;
        engine::Label* key = nullptr;
    };
    void Wire(engine::Object& aSelf);
    InputBindings::Device CurrentDevice() const;
    void ShowDevice(const std::string& aGuid, const std::string& aName);
    void NextDevice();
    void Reset();
    void Capture(size_t aIndex);
    void Bind(engine::Key aKey);
    void SetStatus(const std::string& aText);
    void Refresh();
    void FitDeviceCaption();
    std::vector<Row>& Rows();

    std::vector<Row> _keyboardRows, _controllerRows;
    engine::Object* _keyboardGroup = nullptr;
    engine::Object* _controllerGroup = nullptr;
    engine::Label* _deviceLabel = nullptr;
    engine::Label* _statusLabel = nullptr;
    InputBindings _bindings{InputBindings::Device::Keyboard};
    std::string _guid; // "" the keyboard
    std::string _deviceName;
    int _capturing = -1;
    std::string _status;
    float _captionPx = 2;
};

} // namespace octopad::app
