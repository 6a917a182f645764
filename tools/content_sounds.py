"""Recipes of the effect sounds and music tunes: short, soft sounds for small children, made
with sox's synthesiser.

A recipe is a function of the sample rate that returns sox command lines (argument lists).
"{tmp}" in an argument names the job's scratch folder and "{out}" the file the last command
writes. Commands read notes from sox pipes ("|sox -n -p synth ..."), so a whole tune is a few
commands. The command text is what the content build hashes: changing a recipe remakes its
sound, and nothing else.
"""
import random

NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def hz(note):
    """Frequency of a note name such as "A4", "F#3" or "Bb5" (A4 = 440 Hz)."""
    letter, rest = note[0], note[1:]
    step = NOTE_STEPS[letter]
    while rest and rest[0] in "#b":
        step += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return round(440.0 * 2 ** ((step + 12 * (octave - 4)) / 12.0), 2)


def fade_out(seconds):
    # Reversed, so that it works on inputs of unknown length and after effects (such as
    # reverb) that change the channel count on the way.
    return ["reverse", "fade", "q", num(seconds), "reverse"]


def num(x):
    return f"{x:.4f}".rstrip("0").rstrip(".")


class Kit:
    """Builders of sox command lines at one sample rate."""

    def __init__(self, rate):
        self.rate = rate

    def pipe(self, *effects):
        """A sox input made on the fly from the null file and the given effects."""
        return "|sox -V1 -R -n -r {} -c 1 -p {}".format(self.rate, " ".join(str(e) for e in effects))

    def tone(self, seconds, wave, freq, *effects, at=0.0, mix=()):
        """One tone (freq may be a sweep "a-b"), optional mixed partials, delayed by `at`."""
        args = ["synth", num(seconds), wave, freq if isinstance(freq, str) else num(freq)]
        for w, f in mix:
            args += ["synth", num(seconds), w, "mix", f if isinstance(f, str) else num(f)]
        args += list(effects)
        if at > 0:
            args += ["pad", num(at)]
        return self.pipe(*args)

    def rest(self, seconds):
        return self.pipe("trim", "0", num(seconds))

    def out(self, inputs, effects=(), peak=-6.0, mix=False):
        """The command that writes "{out}": inputs in sequence (or mixed), effects, level."""
        cmd = ["sox", "-V1", "-R"] + (["-m"] if mix and len(inputs) > 1 else []) + list(inputs)
        cmd += ["-r", str(self.rate), "-c", "1", "-b", "16", "{out}"] + [str(e) for e in effects]
        return cmd + ["gain", "-n", num(peak)]


def soft_uh_oh(k):
    # Two mellow falling notes: "uh-oh", kind rather than scolding.
    a = k.tone(0.2, "triangle", hz("G4"), "fade", "q", "0.01", "0.2", "0.08")
    b = k.tone(0.34, "triangle", hz("E4"), "fade", "q", "0.01", "0.34", "0.24")
    return [k.out([a, b], ["lowpass", "2200", "reverb", "20"], peak=-8)]


def sparkle_glissando(k):
    # A rising shimmer with a harp-like arpeggio on top.
    parts = [k.tone(1.0, "sine", "700-2400", "tremolo", "16", "60", "fade", "q", "0.15", "1.0", "0.5")]
    for i, n in enumerate(["C6", "E6", "G6", "C7", "E7", "G7", "C8"]):
        parts.append(k.tone(0.45, "pluck", hz(n), "fade", "q", "0.002", "0.45", "0.3", at=0.08 * i))
    return [k.out(parts, ["reverb", "50", *fade_out(0.4)], peak=-6, mix=True)]


def bell(k, note, at, seconds=1.2):
    f = hz(note)
    return k.tone(seconds, "sine", f, "fade", "l", "0.002", num(seconds), num(seconds * 0.95), at=at,
                  mix=[("sine", round(f * 2.76, 2)), ("sine", round(f * 5.4, 2))])


def oven_bell(k):
    # A kitchen-timer "ding-ding": the cookies are ready.
    parts = [bell(k, "E6", 0.0), bell(k, "A6", 0.2, 1.3)]
    return [k.out(parts, ["lowpass", "6000", "reverb", "30"], peak=-7, mix=True)]


def soft_plop(k):
    # A small soft pop, as of something landing on a cake.
    body = k.tone(0.11, "sine", "620-160", "fade", "q", "0.003", "0.11", "0.07")
    tick = k.tone(0.02, "brownnoise", 0, "lowpass", "1500", "fade", "q", "0.001", "0.02", "0.015")
    return [k.out([body, tick], [], peak=-6, mix=True)]


def whoosh(k):
    # Air moving past: something flies up.
    air = k.tone(0.42, "pinknoise", 0, "bandpass", "1400", "1.2q", "fade", "h", "0.18", "0.42", "0.22")
    glide = k.tone(0.42, "sine", "300-700", "fade", "h", "0.18", "0.42", "0.22", "vol", "0.3")
    return [k.out([air, glide], [], peak=-9, mix=True)]


def scrub_loop(k):
    # Gentle scrubbing that loops: a whole number of strokes (5 a second) and no fades.
    return [k.out([k.tone(1.6, "brownnoise", 0, "highpass", "500", "lowpass", "3500", "tremolo", "5", "85")],
                  [], peak=-12)]


def bloop(k):
    # A brush dipped in paint: two wet little bloops.
    a = k.tone(0.14, "sine", "240-620", "fade", "q", "0.004", "0.14", "0.09")
    b = k.tone(0.1, "sine", "520-880", "fade", "q", "0.004", "0.1", "0.07", at=0.12)
    return [k.out([a, b], ["reverb", "20"], peak=-7, mix=True)]


def pencil_scratch(k):
    tick = k.tone(0.03, "sine", 1800, "fade", "q", "0.001", "0.03", "0.025")
    scratch = k.tone(0.2, "whitenoise", 0, "vol", "0.5", "highpass", "2500", "lowpass", "7000", "tremolo", "30", "60",
                     "fade", "q", "0.01", "0.2", "0.1")
    return [k.out([tick, scratch], [], peak=-12, mix=True)]


def rising_pop(k):
    # Something hops out: a quick rising whoop and a bright pluck.
    up = k.tone(0.18, "sine", "380-1150", "fade", "q", "0.004", "0.18", "0.06")
    ping = k.tone(0.3, "pluck", hz("G6"), "fade", "q", "0.002", "0.3", "0.2", at=0.14)
    return [k.out([up, ping], ["reverb", "25"], peak=-6, mix=True)]


def soft_fireworks(k):
    # Three rockets: a soft whistle up, a muffled pop, then twinkling crackles.
    rnd = random.Random(7)
    parts = []
    for i, start in enumerate([0.0, 0.6, 1.2]):
        parts.append(k.tone(0.3, "sine", f"{600 + 100 * i}-{1400 + 150 * i}", "fade", "q", "0.05", "0.3",
                            "0.05", "vol", "0.35", at=start))
        parts.append(k.tone(0.14, "brownnoise", 0, "lowpass", "900", "fade", "q", "0.002", "0.14", "0.12",
                            at=start + 0.3))
        for _ in range(7):
            f = rnd.choice(["C7", "E7", "G7", "A7", "D7", "C8"])
            parts.append(k.tone(0.05, "sine", hz(f), "fade", "q", "0.002", "0.05", "0.04", "vol", "0.6",
                                at=round(start + 0.36 + rnd.random() * 0.5, 3)))
    return [k.out(parts, ["reverb", "40", *fade_out(0.3)], peak=-6, mix=True)]


def dragon_sob(k):
    # A little dragon crying: three sobs and a long, soft "waaah".
    parts = [k.tone(0.45, "triangle", "330-250", "tremolo", "9", "50", "fade", "q", "0.03", "0.45", "0.2",
                    at=0.55 * i) for i in range(3)]
    parts.append(k.tone(1.1, "triangle", "360-220", "tremolo", "6", "40", "fade", "q", "0.05", "1.1", "0.6",
                        at=1.7))
    return [k.out(parts, ["lowpass", "1800", "reverb", "30"], peak=-6, mix=True)]


def unlock_chime(k):
    # A new place on the map opens: a rising arpeggio, a shimmer and a bell.
    parts = [k.tone(0.6, "pluck", hz(n), "fade", "q", "0.002", "0.6", "0.4", at=0.09 * i)
             for i, n in enumerate(["C5", "E5", "G5", "C6", "E6"])]
    parts.append(k.tone(0.8, "sine", "1200-3000", "tremolo", "14", "60", "fade", "q", "0.2", "0.8", "0.4",
                        "vol", "0.3", at=0.1))
    parts.append(bell(k, "C6", 0.45, 1.0))
    return [k.out(parts, ["reverb", "50", *fade_out(0.3)], peak=-6, mix=True)]


def tune(k, bpm, bar_beats, melody, chords, instrument, waltz, lift):
    """A small piece: a melody (notes and "R" rests with lengths in beats) over one chord a bar
    (root, third, fifth): the bass plays the root, the other two the rest of the chord, either
    "oom-pah-pah" (waltz) or held. The last bar rings out and the piece fades. `lift` (dB, through
    a limiter) brings the piece to about 16 dB below full scale: at the music's volume of 0.2 it
    plays about 10 dB under the voices, clearly heard beneath them on a phone's speaker."""
    beat = 60.0 / bpm

    def note(n, beats, voice, level):
        d = beats * beat
        if n == "R":
            return k.rest(d)
        f = hz(n)
        if voice == "pluck":
            return k.tone(d, "pluck", f, "fade", "q", "0.004", num(d), num(d * 0.4), "vol", num(level))
        # A music box: a sine with its octave, each note dying away.
        return k.tone(d, "sine", f, "fade", "l", "0.004", num(d), num(d * 0.9), "vol", num(level),
                      mix=[("sine", round(f * 2, 2))])

    mel = [note(n, b, instrument, 1.0) for n, b in melody]
    bass, upper = [], []
    for root, third, fifth in chords:
        if waltz:
            bass += [note(root, 1, "box", 1.0), k.rest(2 * beat)]
            upper += [k.rest(beat), note(third, 1, "box", 0.8), note(fifth, 1, "box", 0.8)]
        else:
            bass += [note(root, bar_beats / 2, "box", 1.0), note(root, bar_beats / 2, "box", 0.8)]
            upper += [k.tone(bar_beats * beat, "sine", hz(third), "fade", "q", "0.08", num(bar_beats * beat),
                             num(bar_beats * beat * 0.5), mix=[("sine", hz(fifth))])]
    steps = [
        k.out(mel, [], peak=-1).copy(),
        k.out(bass, ["lowpass", "1200"], peak=-1).copy(),
        k.out(upper, ["lowpass", "2500"], peak=-1).copy(),
    ]
    for step, part in zip(steps, ["melody", "bass", "upper"]):
        step[step.index("{out}")] = "{tmp}/" + part + ".wav"
    mixdown = ["sox", "-V1", "-R", "-m", "-v", "0.55", "{tmp}/melody.wav", "-v", "0.3", "{tmp}/bass.wav", "-v", "0.2",
               "{tmp}/upper.wav", "-r", str(k.rate), "-c", "1", "-b", "16", "{out}", "reverb", "45", "50",
               "80", "fade", "q", "0.4", *fade_out(bar_beats * beat * 1.5), "gain", "-n", "-1",
               "gain", "-l", num(lift)]
    return steps + [mixdown]


def tune_sunny_meadow(k):
    # A bright walk over a meadow, C major, 4/4.
    m = ("E4 1 G4 1 C5 1 G4 1 | A4 1 G4 1 E4 2 | F4 1 A4 1 D5 1 A4 1 | G4 3 R 1 |"
         "E4 1 G4 1 C5 1 E5 1 | D5 1 C5 1 A4 2 | G4 1 E4 1 D4 1 G4 1 | C4 3 R 1 |"
         "A4 1 C5 1 E5 2 | D5 1 C5 1 A4 2 | G4 1 C5 1 E5 1 D5 1 | C5 2 G4 2 |"
         "F4 1 A4 1 C5 1 A4 1 | G4 1 E4 1 C4 2 | G4 1 F4 1 E4 1 D4 1 | C4 4")
    chords = ["C3 E4 G4", "A2 C4 E4", "D3 F4 A4", "G2 B3 D4", "C3 E4 G4", "A2 C4 E4", "G2 B3 D4", "C3 E4 G4",
              "A2 C4 E4", "F2 A3 C4", "C3 E4 G4", "C3 E4 G4", "F2 A3 C4", "C3 E4 G4", "G2 B3 D4", "C3 E4 G4"]
    return tune(k, 100, 4, parse_melody(m), [c.split() for c in chords], "pluck", waltz=False, lift=1.2)


def tune_starry_night(k):
    # A slow lullaby under the stars, G major, 3/4.
    m = ("B4 2 A4 1 | G4 2 D4 1 | E4 1 G4 1 B4 1 | A4 3 |"
         "B4 2 C5 1 | D5 2 B4 1 | A4 1 G4 1 A4 1 | G4 3 |"
         "D5 2 E5 1 | D5 2 B4 1 | C5 1 B4 1 A4 1 | B4 3 |"
         "G4 2 A4 1 | B4 2 D4 1 | E4 1 F#4 1 A4 1 | G4 3")
    chords = ["G2 B3 D4", "G2 B3 D4", "C3 E4 G4", "D3 F#4 A4", "G2 B3 D4", "G2 B3 D4", "D3 F#4 A4", "G2 B3 D4",
              "G2 B3 D4", "G2 B3 D4", "A2 C4 E4", "G2 B3 D4", "E3 G3 B3", "G2 B3 D4", "D3 F#4 A4", "G2 B3 D4"]
    return tune(k, 80, 3, parse_melody(m), [c.split() for c in chords], "box", waltz=True, lift=3.6)


def parse_melody(text):
    tokens = text.replace("|", " ").split()
    return [(tokens[i], float(tokens[i + 1])) for i in range(0, len(tokens), 2)]


RECIPES = {f.__name__: f for f in (soft_uh_oh, sparkle_glissando, oven_bell, soft_plop, whoosh, scrub_loop, bloop,
                                   pencil_scratch, rising_pop, soft_fireworks, dragon_sob, unlock_chime,
                                   tune_sunny_meadow, tune_starry_night)}
