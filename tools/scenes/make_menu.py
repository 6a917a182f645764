#!/usr/bin/env python3
"""Writes content/Scenes/MainMenu.json: the main menu with the two age buttons, settings,
the language panel, the sound switch, the rate panel, the web site and exit.

Every screen shape: the camera is the shared scene camera (its aspect table and bars), the
background reaches past the widest view, and everything a child touches sits in the canvas's
"SafeArea" panel, which follows the screen's safe area."""
from scene_file import image, rect, write_scene

LANGUAGES = ["English", "Russian", "German", "Polish"]
# The language panel: a drawer at the right edge, hidden off screen, that slides in below the
# language button with every flag in sight (two rows of two).
PANEL_PATH = "Canvas/SafeArea/LanguagePanel/Anchor/LanguageScrollBar"
FLAG, GAP, PAD = 120, 16, 20
PANEL_SIZE = 2 * FLAG + GAP + 2 * PAD
# The hint finger draws on this layer, seen by the hint camera above the UI.
HINT_LAYER = 8


def button(name, sprite, anchor, pos, size, onclick=None, children=None, extra=None):
    b = {"type": "Button"}
    if onclick:
        b["onClick"] = onclick
    o = {"name": name, "rect": rect(anchor, pos, size),
         "components": [image(sprite), b, {"type": "ButtonClickSound"}] + (extra or [])}
    if children:
        o["children"] = children
    return o


def ref(path, component=None):
    r = {"path": path}
    if component:
        r["component"] = component
    return r


def make_language_panel():
    content = PANEL_PATH + "/Viewport/Content"
    toggles = []
    for i, lang in enumerate(LANGUAGES):
        x = FLAG / 2 + (i % 2) * (FLAG + GAP)
        y = -FLAG / 2 - (i // 2) * (FLAG + GAP)
        toggles.append({
            "name": lang, "rect": rect([0, 1], [x, y], [FLAG, FLAG]),
            "components": [image("Art/Menu/Flags/" + lang),
                           {"type": "Toggle", "group": ref(content, "ToggleGroup"),
                            "graphic": ref(content + "/" + lang + "/On", "Image")},
                           {"type": "LangToggle", "lang": lang},
                           {"type": "ButtonClickSound"}],
            "children": [{"name": "On", "rect": {"stretch": True, "size": [22, 22]},
                          "components": [image("Art/Menu/LanguageFrame", raycastTarget=False)]}]})
    panel = {
        "name": "LanguageScrollBar", "rect": rect([0.5, 0.5], [0, 0], [PANEL_SIZE, PANEL_SIZE], pivot=[0, 1]),
        "components": [{"type": "Image", "sprite": "Art/Menu/Panel", "imageType": "Sliced", "color": "#fffaf0f0"},
                       {"type": "ScrollRect", "horizontal": False, "vertical": True, "movementType": "Clamped",
                        "content": ref(content), "viewport": ref(PANEL_PATH + "/Viewport")},
                       {"type": "SlidingPanel", "slide_direction": [-(PANEL_SIZE + 16) / PANEL_SIZE, 0],
                        "sliderDeuration": 0.35}],
        "children": [{"name": "Viewport", "rect": {"stretch": True, "size": [-2 * PAD, -2 * PAD]},
                      "components": [{"type": "RectMask2D"}],
                      "children": [{"name": "Content", "rect": {"stretch": True},
                                    "components": [{"type": "ToggleGroup"}],
                                    "children": toggles}]}],
    }
    # The drawer hangs from a point at the safe area's right edge below the language button,
    # clipped to the safe area, so that hidden it shows nowhere, not even beside a notch.
    anchor = {"name": "Anchor", "rect": rect([1, 1], [0, -182], [0, 0]), "children": [panel]}
    return {"name": "LanguagePanel", "rect": {"stretch": True}, "components": [{"type": "RectMask2D"}],
            "children": [anchor]}


def title():
    # The banner's face is where its art leaves room (x 62-698, y 34-156 of 760 x 240).
    s = 620 / 760
    return {"name": "Title", "rect": rect([0.5, 1], [0, -20], [620, 196], pivot=[0.5, 1]),
            "components": [image("Art/Menu/TitleBanner", raycastTarget=False)],
            "children": [{"name": "TitleText",
                          "rect": rect([0.5, 1], [0, -94 * s], [560 * s, 104 * s]),
                          "components": [{"type": "Text", "text": "Dragon Book", "font": "Fonts/Comfortaa-Bold",
                                          "fontSize": 66, "alignment": "MiddleCenter", "color": "#fff6d6",
                                          "resizeTextForBestFit": True, "resizeTextMinSize": 20,
                                          "resizeTextMaxSize": 66, "raycastTarget": False},
                                         # a soft drop, a dark rim, and the letters' own colour
                                         # around them for a bolder stroke
                                         {"type": "Shadow", "effectColor": "#7a2245", "effectDistance": [0, -6]},
                                         {"type": "Outline", "effectColor": "#7a2245", "effectDistance": [4, -4]},
                                         {"type": "Outline", "effectColor": "#7a2245", "effectDistance": [0, -4]},
                                         {"type": "Outline", "effectColor": "#fff6d6", "effectDistance": [1.5, -1.5]},
                                         {"type": "LanguageTextKey", "text_key": "game_title"}]}]}


def menu_character(name, template, position, scale, facing_left, shadow, lines):
    t = {"position": position, "scale": scale}
    if facing_left:
        t["rotation"] = [0, 180, 0]
    return {"name": name, "template": template, "transform": t,
            "components": [{"type": "MenuGreeting", "lines": lines}],
            "children": [{"name": "Shadow", "transform": {"scale": [shadow, shadow, 1]},
                          "components": [{"type": "SpriteRenderer", "sprite": "Art/Menu/CharacterShadow",
                                          "sortingOrder": -50}]}]}


def service_links():
    """The update button (shown while the store has a newer version) and the privacy policy
    link above the settings panel (a static external link: hidden while any panel is over it).
    Both leave the game only behind the grown-ups' gate."""
    update = button("ButtonUpdate", "Art/UI/ButtonUpdate", [1, 1], [-250, -100], [130, 130],
                    extra=[{"type": "UpdateAppButton"}])
    policy_button = {
        "name": "Button", "rect": {"stretch": True},
        "components": [{"type": "Image", "sprite": "Art/Menu/Panel", "imageType": "Sliced", "color": "#fffaf0e6"},
                       {"type": "Button"}, {"type": "ButtonClickSound"}, {"type": "OpenPolicyURL"}],
        "children": [{"name": "Label", "rect": {"stretch": True, "size": [-28, -12]},
                      "components": [{"type": "Text", "text": "Privacy policy", "font": "Arial", "fontSize": 26,
                                      "color": "#3d2c4e", "alignment": "MiddleCenter", "raycastTarget": False,
                                      "resizeTextForBestFit": True, "resizeTextMinSize": 12,
                                      "resizeTextMaxSize": 26},
                                     {"type": "LanguageTextKey", "text_key": "privacy_policy"}]}]}
    path = "Canvas/SafeArea/PanelSettings/PolicyLink/Button"
    policy = {"name": "PolicyLink", "rect": rect([0.5, 1], [0, 50], [300, 72]),
              "components": [{"type": "ExternalLinkComponent", "is_static": True,
                              "OnExternalLinkShow": [{"target": ref(path), "method": "SetActive", "arg": True}],
                              "OnExternalLinkHide": [{"target": ref(path), "method": "SetActive", "arg": False}]}],
              "children": [policy_button]}
    return update, policy


def main():
    menu_buttons = [
        button("ButtonPlay2Age", "Art/Menu/ButtonPlay2", [0.5, 0.5], [-170, -30], [230, 230]),
        button("ButtonPlay5Age", "Art/Menu/ButtonPlay5", [0.5, 0.5], [170, -30], [230, 230]),
        button("Button_Settings", "Art/Menu/ButtonSettings", [0, 0], [100, 100], [140, 140]),
        button("ButtonLanguage", "Art/Menu/Flags/English", [1, 1], [-100, -100], [130, 130],
               onclick=[{"target": ref(PANEL_PATH, "SlidingPanel"), "method": "ShowMenu"}],
               children=[{"name": "Frame", "rect": {"stretch": True, "size": [24, 24]},
                          "components": [image("Art/Menu/LanguageFrame", raycastTarget=False)]}],
               extra=[{"type": "LangButton", "lang_array": ["Art/Menu/Flags/" + l for l in LANGUAGES],
                       "parentSettings": ref("Canvas/SafeArea/PanelMenu/ButtonLanguage")}]),
    ]
    settings = {
        "name": "PanelSettings", "active": False, "rect": rect([0, 0], [470, 95], [640, 170]),
        "components": [{"type": "Image", "sprite": "Art/Menu/Panel", "imageType": "Sliced", "color": "#fffaf0f0"}],
        "children": [
            button("ButtonSound", "Art/Menu/Panel", [0, 0.5], [95, 0], [130, 130],
                   children=[{"name": "SoundOn", "rect": {"stretch": True},
                              "components": [image("Art/Menu/ButtonSoundOn", raycastTarget=False)]},
                             {"name": "SoundOff", "rect": {"stretch": True},
                              "components": [image("Art/Menu/ButtonSoundOff", raycastTarget=False, enabled=False)]}]),
            button("ButtonRateMe", "Art/Menu/ButtonRate", [0, 0.5], [245, 0], [130, 130]),
            button("ButtonWebSite", "Art/Menu/ButtonWebSite", [0, 0.5], [395, 0], [130, 130]),
            button("ButtonExit", "Art/Menu/ButtonExit", [0, 0.5], [545, 0], [130, 130]),
        ],
    }
    # The sound button's own image is only its touch area.
    settings["children"][0]["components"][0] = {"type": "Image", "color": "#ffffff00"}
    language_panel = make_language_panel()
    stars = []
    for k in range(1, 6):
        stars.append({"name": f"star{k}", "rect": rect([0.5, 0.5], [(k - 3) * 105, 0], [100, 100]),
                      "components": [image("Art/Menu/StarEmpty"), {"type": "Button"}, {"type": "ButtonClickSound"}]})
    rate = {
        "name": "RateMePanel", "active": False, "rect": {"stretch": True},
        "components": [{"type": "Image", "color": "#1e183699"},
                       {"type": "RateMePanel", "imageStarTrue": "Art/Menu/StarFull",
                        "imageStarFalse": "Art/Menu/StarEmpty"}],
        "children": [
            {"name": "Window", "rect": rect([0.5, 0.5], [0, 0], [640, 360]),
             "components": [{"type": "Image", "sprite": "Art/Menu/Panel", "imageType": "Sliced", "color": "#fffaf0"}]},
            {"name": "table", "rect": rect([0.5, 0.5], [0, 40], [560, 110])},
            button("true", "Art/Menu/ButtonRate", [0.5, 0.5], [90, -105], [120, 120]),
            button("false", "Art/Menu/ButtonClose", [0.5, 0.5], [-90, -105], [120, 120]),
            # Shown in place of the stars after any answer.
            {"name": "Thanks", "active": False, "rect": rect([0.5, 0.5], [0, 0], [600, 320]),
             "children": [
                 {"name": "Heart", "rect": rect([0.5, 0.5], [0, 40], [170, 170]),
                  "components": [image("Art/UI/Heart", raycastTarget=False)]},
                 {"name": "Text", "rect": rect([0.5, 0.5], [0, -95], [560, 70]),
                  "components": [{"type": "Text", "text": "Thank you!", "font": "Arial", "fontSize": 46,
                                  "color": "#d6336c", "alignment": "MiddleCenter", "raycastTarget": False},
                                 {"type": "LanguageTextKey", "text_key": "rate_thanks"}]}]},
        ],
    }
    rate["children"][1]["children"] = stars
    update, policy = service_links()
    menu_buttons.append(update)
    settings["children"].append(policy)
    objects = [
        {"name": "Main Camera", "template": "Cameras/SceneCamera",
         "set": {"": {"Camera": {"orthographicSize": 3.6, "backgroundColor": "#8fd3f5",
                                 "cullingMask": ~(1 << HINT_LAYER)}}}},
        {"name": "HintCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "Camera", "orthographicSize": 3.6, "clearFlags": "Depth", "depth": 1,
                         "cullingMask": 1 << HINT_LAYER, "overUi": True}]},
        {"name": "Background", "components": [
            {"type": "SpriteRenderer", "sprite": "Art/Menu/Background", "sortingOrder": -100}]},
        # The heroine and the dragon stand on the grass of the background (at (280, 640) and
        # (1025, 642) of its 1280x720 layout: inside the 4:3 view, clear of the buttons) and
        # greet a tap.
        menu_character("Pepa", "Characters/Pepa/Pepa", [-3.6, -2.8, 0], 0.8, False, 0.73,
                       ["hp - 90 ", "hp - 91 ", "hp - 92 "]),
        menu_character("Dragon", "Characters/Dragon/Dragon", [3.85, -2.82, 0], 0.82, True, 1.12,
                       ["dr - 90 ", "dr - 91 ", "dr - 92 "]),
        {"name": "MenuController", "components": [
            {"type": "MainMenuController"},
            {"type": "ButtonsInMenu",
             "ButtonRateMe": ref("Canvas/SafeArea/PanelSettings/ButtonRateMe", "Button"),
             "ButtonExit": ref("Canvas/SafeArea/PanelSettings/ButtonExit", "Button"),
             "ButtonLanguage": ref("Canvas/SafeArea/PanelMenu/ButtonLanguage", "Button"),
             "ButtonSound": ref("Canvas/SafeArea/PanelSettings/ButtonSound", "Button"),
             "PanelMenu": ref("Canvas/SafeArea/PanelMenu"),
             "LanguageScrollBar": ref(PANEL_PATH),
             "ButtonWebSite": ref("Canvas/SafeArea/PanelSettings/ButtonWebSite", "Button"),
             "ButtonSettings": ref("Canvas/SafeArea/PanelMenu/Button_Settings", "Button")},
            # The sound layer also starts the background music that plays on across scenes.
            {"type": "SoundEffectsController"},
            {"type": "SpokenMenu", "hintTarget": ref("Canvas/SafeArea/PanelMenu/ButtonPlay2Age", "Button"),
             "hintCamera": ref("HintCamera", "Camera"), "languagePanel": ref(PANEL_PATH, "SlidingPanel")},
            # The back key (and the exit button) ask before the game closes.
            {"type": "QuitMenu"}]},
        {"name": "Canvas", "rect": {},
         "components": [{"type": "Canvas", "sortingOrder": 0},
                        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                         "referenceResolution": [1280, 720], "screenMatchMode": "Expand"},
                        {"type": "GraphicRaycaster"}],
         "children": [
             # What the child touches stays clear of a notch; the rate panel's dimming covers all.
             {"name": "SafeArea", "rect": {"stretch": True}, "components": [{"type": "SafeAreaContainer"}],
              "children": [
                  # The developer window's hidden spot, an invisible square in the top-left
                  # corner (it does nothing in a build without the developer tools).
                  {"name": "HiddenInformation", "rect": rect([0, 1], [70, -70], [120, 120]),
                   "components": [{"type": "Image", "color": [1, 1, 1, 0]}, {"type": "HiddenInformation"}]},
                  title(),
                  {"name": "PanelMenu", "rect": {"stretch": True}, "children": menu_buttons},
                  settings, language_panel]},
             rate]},
    ]
    write_scene("MainMenu", objects)


if __name__ == "__main__":
    main()
