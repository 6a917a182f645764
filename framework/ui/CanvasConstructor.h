#pragma once
// Builds service UI in code: the service canvas and the parts of developer windows. Every
// object gets a rectangle transform and is parented keeping its local placement.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {
class Text;
class Button;
class Toggle;
class Image;
class InputField;
class Font;
}  // namespace engine::ui

namespace framework {

using CanvasRenderMode = engine::ui::RenderMode;

class CanvasConstructor {
public:
    // A toggle with its flag image and label: the flag covers the left half in green when
    // on, the right half in red when off.
    class ChangeToggle {
    public:
        engine::Ref<engine::ui::Image> background;
        engine::Ref<engine::ui::Text> label;
        engine::Ref<engine::ui::Toggle> toggle;
        engine::Event<ChangeToggle*, bool> OnChangeEvent;
        void OnChange(bool isOn);
    };

    engine::Ref<engine::GameObject> baseObject;
    engine::Ref<engine::RectTransform> baseTran;

    CanvasConstructor(const std::string& nameObj, engine::RectTransform* canvasRect);

    static engine::ui::Canvas* CreateCanvas(const std::string& nameObj, CanvasRenderMode mode,
                                            engine::RectTransform*& rectTransform);
    static void SetSortingOrder(engine::GameObject* canvasObject, int order);
    static engine::GameObject* AddObject(const std::string& name, engine::Transform* parent,
                                         engine::RectTransform*& rectTran);
    static engine::GameObject* AddObject(const std::string& name, engine::Transform* parent,
                                         engine::RectTransform*& rectTran, engine::Vector4 anchor, engine::Rect rect,
                                         float pivotX, float pivotY);
    static engine::RectTransform* AddHorizontal(engine::Transform* parent);
    static engine::RectTransform* AddVertical(engine::Transform* parent);
    static engine::ui::Text* AddText(engine::Transform* parent, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                     float height);
    static engine::ui::Text* AddText(engine::Transform* parent, engine::Vector4 anchor, engine::Rect rect, float pivotX,
                                     float pivotY);
    static engine::ui::Button* AddButton(engine::Transform* parent, const std::string& label,
                                         std::function<void()> onClick);
    static std::shared_ptr<ChangeToggle> AddToggle(engine::Transform* parent, const std::string& label, bool isOn,
                                                   std::function<void(ChangeToggle*, bool)> onChange);
    static engine::RectTransform* AddRectView(engine::Transform* parent, float contentHeight,
                                              engine::RectTransform*& viewTran);
    static engine::ui::InputField* AddInputField(engine::Transform* parent);
    static std::shared_ptr<engine::ui::Font> defaultFont();
};

}  // namespace framework
