// What the extra panels share: the window height, image loading through the
// view-size folder, the texture release of a closing panel and the way back
// to the screen that opened it.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/menu/menu_item.h"
#include "engine/scene/sprite.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

namespace quvora {

namespace extras {

// The window height (the design height).
float windowHeight();

// The back button ("back.png", pressed image tinted) with tag 0, anchor
// (0, 0) and its top edge `fromTop` points below the top of the window.
engine::TwoImageMenuItem* backButton(engine::Ref* target, engine::MenuCallbackFn selector, float x, float fromTop);

// Drops these view-size images from the texture cache. A sprite still
// showing one of them (a screen under the panel) keeps its texture.
void releaseImages(std::initializer_list<const char*> names);
void releaseImage(const std::string& name);

// Switches the touch of `owner`'s child tagged `tag` (a menu) on or off.
void setMenuTouch(engine::Node* owner, int tag, bool on);

// Gives control back to the screen registered under an opener code; false
// (logged) when no screen is registered there.
bool enableHost(int hostCode, const char* panel);

// The Game record's opener code (Game::screenId), 0 without a Game.
int openerCode();

}  // namespace extras

}  // namespace quvora
