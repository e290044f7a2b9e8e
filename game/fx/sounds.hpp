#pragma once
// The game's sounds, synthesized in code (no asset files) through the engine's clip registry
// (engine/audio/clips.hpp): deterministic, mono, peak-normalised, free of clicks at their ends;
// the looping ones (sizzle, pour, music loop, the ambience) wrap seamlessly.
//
//   sounds::registerAll()  adds every recipe to the registry (once; set-up calls it before the
//                          sounds are prepared, and every accessor below makes sure of it)
//   sounds::click()        a soft UI tick
//   sounds::thud()         a dull, heavy knock
//   sounds::metalRing()    a hammer striking steel, ringing out
//   sounds::sizzle()       molten metal hissing and crackling (loops)
//   sounds::pour()         thick liquid metal pouring (loops)
//   sounds::fanfare()      a short brass flourish
//   sounds::musicLoop()    eight seconds of calm background music (loops)
//   sounds::pageTurn()     a paper swish
//   sounds::stoneBreak()   rock cracking, with debris
//   sounds::hit()          a body blow
//   sounds::mudSquelch()   a wet squelch
//   sounds::victory()      a bright bell arpeggio
//   sounds::limitBuzz()    two short buzzes: "not allowed"
//   sounds::fireCrackle()  a furnace's fire: a breathing roar and crackles (loops)
//   sounds::sea()          waves washing on a shore (loops)
//   sounds::wind()         wind in slow gusts (loops)
//   sounds::coin()         two coins ringing on a counter

#include "engine/audio/clips.hpp"

namespace game::sounds {

void registerAll();

ef::ClipPtr click();
ef::ClipPtr thud();
ef::ClipPtr metalRing();
ef::ClipPtr sizzle();
ef::ClipPtr pour();
ef::ClipPtr fanfare();
ef::ClipPtr musicLoop();
ef::ClipPtr pageTurn();
ef::ClipPtr stoneBreak();
ef::ClipPtr hit();
ef::ClipPtr mudSquelch();
ef::ClipPtr victory();
ef::ClipPtr limitBuzz();
ef::ClipPtr fireCrackle();
ef::ClipPtr sea();
ef::ClipPtr wind();
ef::ClipPtr coin();

}  // namespace game::sounds
