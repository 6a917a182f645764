#!/usr/bin/env python3
"""Writes content/Scenes/RateMeScene.json: the rate-me dialogue the rate-me offer shows after
Scene5 and Scene9. Over the menu's meadow a dim layer fades in with the dialogue: the heroine,
the text of the current language (read aloud by her voice line), five stars (the fourth and
fifth are positive), the rate button and the close button.

Every screen shape: the shared scene camera, the menu's background that reaches past the
widest view, and the dialogue in the canvas's "SafeArea" panel; the dim layer covers all."""
from scene_file import image, rect, write_scene

STAR, STAR_GAP = 124, 14
POSITIVE = (4, 5)


def main():
    stars = []
    for k in range(1, 6):
        stars.append({"name": f"Star{k}", "rect": rect([0.5, 0.5], [(k - 3) * (STAR + STAR_GAP), 0], [STAR, STAR]),
                      "components": [image("Art/Menu/StarFull"), {"type": "Button", "transition": "None"},
                                     {"type": "ButtonClickSound"},
                                     {"type": "StarScript", "positive": k in POSITIVE}]})
    window = {
        "name": "Window", "rect": rect([0.5, 0.5], [0, -10], [980, 500]),
        "components": [{"type": "Image", "sprite": "Art/Menu/Panel", "imageType": "Sliced", "color": "#fffaf0"}],
        "children": [
            {"name": "Pepa", "rect": rect([0.5, 0.5], [-365, -25], [200, 400]),
             "components": [image("Art/Characters/Pepa/WholeStanding", raycastTarget=False)]},
            {"name": "Text", "rect": rect([0.5, 0.5], [65, 125], [610, 150]),
             "components": [{"type": "Text", "text": "", "font": "Arial", "fontSize": 40, "color": "#3d2c4e",
                             "alignment": "MiddleCenter", "raycastTarget": False, "resizeTextForBestFit": True,
                             "resizeTextMinSize": 20, "resizeTextMaxSize": 40},
                            {"type": "TextScript"}]},
            {"name": "Stars", "rect": rect([0.5, 0.5], [95, -20], [5 * STAR + 4 * STAR_GAP, STAR]),
             "children": stars},
            {"name": "RateButton", "rect": rect([0.5, 0.5], [95, -170], [130, 130]),
             "components": [image("Art/UI/ButtonYes"), {"type": "Button"}, {"type": "ButtonClickSound"},
                            {"type": "RateButtonScript"}]},
            {"name": "CloseButton", "rect": rect([1, 1], [-30, -30], [124, 124]),
             "components": [image("Art/Menu/ButtonClose"), {"type": "Button"}, {"type": "ButtonClickSound"},
                            {"type": "CloseButton"}]},
        ],
    }
    objects = [
        {"name": "Main Camera", "template": "Cameras/SceneCamera",
         "set": {"": {"Camera": {"orthographicSize": 3.6, "backgroundColor": "#8fd3f5"}}}},
        {"name": "Background", "components": [
            {"type": "SpriteRenderer", "sprite": "Art/Menu/Background", "sortingOrder": -100}]},
        # The music plays on from the story.
        {"name": "Sounds", "components": [{"type": "SoundEffectsController"}]},
        {"name": "Canvas", "rect": {},
         "components": [{"type": "Canvas", "sortingOrder": 0},
                        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize",
                         "referenceResolution": [1280, 720], "screenMatchMode": "Expand"},
                        {"type": "GraphicRaycaster"}],
         "children": [
             # The dim layer fades in over everything and holds the dialogue.
             {"name": "RateMeDialogue", "rect": {"stretch": True},
              "components": [{"type": "Image", "color": "#1e183600"}, {"type": "PanelScript", "order": 0}],
              "children": [{"name": "SafeArea", "rect": {"stretch": True},
                            "components": [{"type": "SafeAreaContainer"}], "children": [window]}]}]},
    ]
    write_scene("RateMeScene", objects)


if __name__ == "__main__":
    main()
