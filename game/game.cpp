// The game library's version string (the slot files name the library that wrote them).
namespace game {
const char* libraryName() { return "Emberforge, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"; }
}  // namespace game
