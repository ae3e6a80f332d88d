// The game's sound effects, made at start-up from sine waves, filtered noise, envelopes and pitch
// sweeps, so the game ships no recorded sounds: interface clicks and pops, whooshes of thrown tape,
// tape pulls and snaps, electric crackles, footsteps, coin chimes, thumps, the victory fanfare, and
// the props' pops, blasts, splinters and rumbles; the enemies' shouts, grunts and cries, and the
// confetti of a cleared stage.
// Each is registered as "builtin:sound/<name>" for scenes and templates to reference.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip;

class Synth {
public:
    static constexpr int kSampleRate = 44100;
    // "click", "pop", "whoosh", "tape_pull", "snap", "crackle", "footstep", "coin", "thump", "fanfare";
    // the tape's own: "tape_pull_1" .. "tape_pull_6" (a ladder rising with the drag), "tape_throw",
    // "tape_snap", "electric_start", "zap"; the props': "balloon_pop", "inflate", "explosion", "wood_hit",
    // "wood_break", "rumble".
    // The enemies': "enemy_anger_1", "enemy_anger_2" (shouts), "enemy_grunt_1" .. "enemy_grunt_3"
    // (straining against tape), "enemy_hit" (winded against a wall), "enemy_death_1", "enemy_death_2"
    // (cries); "confetti" (party poppers).
    static const std::vector<std::string>& Names();
    // A new clip of the named effect; null for an unknown name. The same name always gives the same
    // samples (the noise is seeded by the name).
    static std::shared_ptr<AudioClip> Make(std::string_view name);
    // Adds the "builtin:sound/" loader and the .wav/.ogg file loaders (done at library load; safe
    // to call again).
    static void RegisterLoaders();
};

}  // namespace engine
