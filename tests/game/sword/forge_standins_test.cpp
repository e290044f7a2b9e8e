// Stand-ins for the forge station's registries and the stone spawner, used only while their own
// sources are not in the tree. They are weak: once the real ones are linked they take over, and
// once their sources exist this file compiles to nothing.
#include "game/forge/forge_tools.hpp"
#include "game/forge/stones.hpp"

#define EF_WEAK __attribute__((weak))

#if !__has_include("game/forge/forge_tools.cpp")
EF_WEAK ToolsHandler* ToolsHandler::Static = nullptr;
EF_WEAK void ToolsHandler::onEnable() { Static = this; }
EF_WEAK void ToolsHandler::onDestroy() {
  if (Static == this) Static = nullptr;
}
EF_WEAK SwordObjects* SwordObjects::Static = nullptr;
EF_WEAK void SwordObjects::start() { Static = this; }
EF_WEAK void SwordObjects::onDestroy() {
  if (Static == this) Static = nullptr;
}
EF_WEAK void SwordObjects::EnableColliders() {
  for (auto& c : colliders)
    if (c) c->setActive(true);
}
EF_WEAK const ef::OperationTable* SwordObjects::operations() const { return nullptr; }
#endif

#if !__has_include("game/forge/stones.cpp")
EF_WEAK StoneMaker* StoneMaker::Static = nullptr;
EF_WEAK void StoneMaker::start() { Static = this; }
EF_WEAK void StoneMaker::update() {}
EF_WEAK void StoneMaker::onDestroy() {
  if (Static == this) Static = nullptr;
}
#endif
