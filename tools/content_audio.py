"""Generated audio of the content build.

Voice lines: content/VoiceScript/<Language>.json (clip name -> speaker and text), spoken by
espeak-ng with the voices of content/VoiceScript/voices.json, then trimmed of silence, faded
and levelled by sox, into Resources/Sounds/MultiLanguage/<Language>/ of the runtime folder,
for every language the settings ship. Effect sounds and music: content/SoundScript/sounds.json
(name -> folder, file, recipe of content_sounds.py) into Resources/Sounds/<folder>/.

Files get safe names; each folder's names.json maps them to the exact resource names (which
may end in a significant blank), and a manifest beside them records every clip's length. A
clip is made again only when its hash (text or recipe, settings, tool versions) changes, so a
build with nothing changed only reads the scripts.
"""
import array
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata
import wave
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_sounds  # noqa: E402

# Raise when the processing below changes, so that every clip is made again.
PIPELINE = 2
# Voices and music ship as Ogg Vorbis (sox's -C quality), a tenth of their WAV size; q4 keeps
# the voices as clear as the WAV (the difference lies over 20 dB under the speech). Effects
# are short and stay WAV, ready at once.
VORBIS_QUALITY = {"voice": 4, "music": 3}
SPEAKERS = ("heroine", "dragon", "narrator")
VOICE_DIR = "Resources/Sounds/MultiLanguage"
SOUND_DIR = "Resources/Sounds"
VOICE_MANIFEST = "voice_manifest.json"
SOUND_MANIFEST = "sounds_manifest.json"
STATE_FILE = "audio-state.json"


class BuildError(Exception):
    pass


class Job:
    """One generated clip: where it goes, what it is called, and how it is made."""

    def __init__(self, rel, name, speaker, digest, make, vorbis=None):
        self.rel = rel  # path below the runtime folder, with "/"
        self.name = name
        self.speaker = speaker  # None for effect sounds and music
        self.digest = digest
        self.make = make  # make(scratch_dir, out_file): a 16-bit WAV
        self.vorbis = vorbis  # the Vorbis quality it ships at, or None for the WAV itself


def read_json(path, what):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        raise BuildError(f"{what} is missing: {path}")
    except (OSError, ValueError) as e:
        raise BuildError(f"{what} cannot be read: {path}: {e}")


def safe_stem(name):
    stem = re.sub(r"[^A-Za-z0-9]+", "_", name).strip("_").lower()
    if not stem:
        raise BuildError(f"clip '{name}' needs an explicit file name (its name has no ASCII letters)")
    return stem


def digest(*parts):
    return hashlib.sha256(json.dumps(parts, sort_keys=True, ensure_ascii=False).encode()).hexdigest()


def run(cmd, what, stdin=None):
    try:
        r = subprocess.run(cmd, input=stdin, capture_output=True)
    except OSError as e:
        raise BuildError(f"{what}: cannot run {cmd[0]}: {e}")
    if r.returncode != 0:
        err = r.stderr.decode("utf-8", "replace").strip()
        raise BuildError(f"{what}: {' '.join(cmd)} failed ({r.returncode}): {err}")
    return r.stdout.decode("utf-8", "replace")


def tool_versions():
    missing = [(t, why) for t, why in (("espeak-ng", "it speaks the voice lines"), ("sox", "it makes every sound"))
               if not shutil.which(t)]
    if missing:
        raise BuildError("; ".join(f"{t} is not installed ({why}); install the Debian package {t}"
                                   for t, why in missing))
    return {"espeak-ng": run(["espeak-ng", "--version"], "espeak-ng").strip(),
            # -R: sox seeds its dither and the Ogg serial number the same way every time, so two
            # builds of the same content give the same sounds (and recordings of a run compare).
            "sox": run(["sox", "--version"], "sox").strip() + " -R"}


def wav_info(path):
    """(seconds, peak as a share of full scale) of a 16-bit WAV file."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise BuildError(f"{path}: expected 16-bit samples")
        frames = w.getnframes()
        samples = array.array("h", w.readframes(frames))
        return frames / w.getframerate(), (max(map(abs, samples)) / 32768.0 if samples else 0.0)


# ---- the plan ----------------------------------------------------------------------------

def letters_of(text):
    kinds = set()
    for ch in text:
        if ch.isalpha():
            n = unicodedata.name(ch, "")
            kinds.add("cyrillic" if n.startswith("CYRILLIC") else "latin" if n.startswith("LATIN") else n)
    return kinds


def voice_jobs(src, versions):
    settings = read_json(os.path.join(src, "Resources", "ProjectSettings.json"), "the settings")
    languages = settings.get("available_languages")
    if not isinstance(languages, list) or not languages or not all(isinstance(x, str) for x in languages):
        raise BuildError("ProjectSettings.json: available_languages must be a list of language names")
    voices = read_json(os.path.join(src, "VoiceScript", "voices.json"), "the voice settings")
    common = {k: voices[k] for k in ("sample_rate", "trim_threshold_db", "fade_in", "fade_out", "peak_db")}
    scripts = {}
    for lang in languages:
        if lang not in voices.get("languages", {}):
            raise BuildError(f"VoiceScript/voices.json: no voices for {lang}, a shipped language")
        script = read_json(os.path.join(src, "VoiceScript", lang + ".json"), f"the {lang} voice script")
        if not isinstance(script, dict) or not script:
            raise BuildError(f"VoiceScript/{lang}.json must map clip names to lines")
        scripts[lang] = script
    problems = []
    all_names = set().union(*(set(s) for s in scripts.values()))
    for lang, script in scripts.items():
        for name in sorted(all_names - set(script)):
            problems.append(f"VoiceScript/{lang}.json has no line '{name}'")
    jobs = []
    for lang, script in scripts.items():
        cfg = voices["languages"][lang]
        stems = {}
        for name, line in script.items():
            where = f"VoiceScript/{lang}.json: '{name}'"
            if not isinstance(line, dict) or line.get("speaker") not in SPEAKERS:
                problems.append(f"{where}: speaker must be one of {', '.join(SPEAKERS)}")
                continue
            text = line.get("text")
            if not isinstance(text, str) or not text.strip():
                problems.append(f"{where}: the text is empty")
                continue
            voice = cfg["speakers"].get(line["speaker"])
            if not voice:
                problems.append(f"VoiceScript/voices.json: {lang} has no voice for the {line['speaker']}")
                continue
            if not voice["voice"].startswith(cfg["espeak"]):
                problems.append(f"VoiceScript/voices.json: {lang} {line['speaker']} voice '{voice['voice']}' "
                                f"does not speak '{cfg['espeak']}'")
                continue
            foreign = letters_of(text) - {cfg["letters"]}
            if foreign:
                problems.append(f"{where}: {', '.join(sorted(foreign))} letters in a line for the "
                                f"'{cfg['espeak']}' voice")
                continue
            stem = safe_stem(name)
            if stem in stems:
                problems.append(f"{where} and '{stems[stem]}' share the file name {stem}")
                continue
            stems[stem] = name
            rel = f"{VOICE_DIR}/{lang}/{stem}.ogg"
            q = VORBIS_QUALITY["voice"]
            jobs.append(Job(rel, name, line["speaker"],
                            digest(PIPELINE, versions, common, voice, text, q),
                            lambda tmp, out, t=text, v=voice: speak(t, v, common, tmp, out), q))
    if problems:
        raise BuildError("voice script:\n  " + "\n  ".join(problems))
    return jobs


def speak(text, voice, common, tmp, out):
    raw = os.path.join(tmp, "raw.wav")
    what = f"speaking '{text[:40]}'"
    run(["espeak-ng", "-v", voice["voice"], "-s", str(voice["speed"]), "-p", str(voice["pitch"]),
         "-g", str(voice.get("gap", 0)), "-w", raw, "--stdin"], what, stdin=text.encode("utf-8"))
    thr = f"{common['trim_threshold_db']}d"
    run(["sox", "-V1", "-R", raw, "-r", str(common["sample_rate"]), "-c", "1", "-b", "16", out,
         "silence", "1", "0.01", thr, "reverse", "silence", "1", "0.01", thr, "reverse",
         *[str(e) for e in voice.get("effects", [])],
         "fade", "q", str(common["fade_in"]), "reverse", "fade", "q", str(common["fade_out"]), "reverse",
         "gain", "-n", str(voice.get("peak_db", common["peak_db"]))], what)


def sound_jobs(src, versions):
    sound_list = read_json(os.path.join(src, "SoundScript", "sounds.json"), "the sound list")
    rate = sound_list["sample_rate"]
    kit = content_sounds.Kit(rate)
    jobs, problems = [], []
    for name, s in sound_list.get("sounds", {}).items():
        folder = s.get("folder")
        if not folder or not re.fullmatch(r"[A-Za-z0-9_]+", folder):
            problems.append(f"SoundScript/sounds.json: '{name}' needs a folder below Sounds/")
            continue
        if s.get("committed"):
            if not committed_clip(os.path.join(src, SOUND_DIR, folder), name):
                problems.append(f"SoundScript/sounds.json: '{name}' is said to be in content/{SOUND_DIR}/{folder}, "
                                "but no clip there has that name")
            continue
        recipe = content_sounds.RECIPES.get(s.get("recipe"))
        if not recipe:
            problems.append(f"SoundScript/sounds.json: '{name}' has no known recipe ({s.get('recipe')})")
            continue
        stem = s.get("file") or safe_stem(name)
        q = VORBIS_QUALITY["music"] if folder == "music" else None
        rel = f"{SOUND_DIR}/{folder}/{stem}.{'ogg' if q else 'wav'}"
        if any(os.path.exists(os.path.join(src, os.path.splitext(rel)[0] + ext)) for ext in (".wav", ".ogg")):
            problems.append(f"content/{rel} exists, and '{name}' would be generated in its place")
            continue
        steps = recipe(kit)
        jobs.append(Job(rel, name, None, digest(PIPELINE, versions, rate, steps, q),
                        lambda tmp, out, st=steps: make_sound(st, tmp, out), q))
    if problems:
        raise BuildError("sounds:\n  " + "\n  ".join(problems))
    return jobs


def committed_clip(folder, name):
    names = {}
    p = os.path.join(folder, "names.json")
    if os.path.isfile(p):
        names = read_json(p, "names.json")
    try:
        files = os.listdir(folder)
    except FileNotFoundError:
        return False
    for f in files:
        stem, ext = os.path.splitext(f)
        if ext in (".wav", ".ogg") and names.get(stem, stem) == name:
            return True
    return False


def make_sound(steps, tmp, out):
    for step in steps:
        run([a.replace("{tmp}", tmp).replace("{out}", out) for a in step], f"making {os.path.basename(out)}")


# ---- making ------------------------------------------------------------------------------

def make(job, dst, scratch_root):
    tmp = tempfile.mkdtemp(dir=scratch_root)
    try:
        out = os.path.join(tmp, "out.wav")
        job.make(tmp, out)
        seconds, peak = wav_info(out)
        if seconds < 0.05 or peak < 0.02:
            raise BuildError(f"{job.rel} ('{job.name}') came out silent ({seconds:.2f} s, peak {peak:.3f})")
        if job.vorbis is not None:
            ogg = os.path.join(tmp, "out.ogg")
            run(["sox", "-V1", "-R", out, "-C", str(job.vorbis), ogg], f"encoding {os.path.basename(job.rel)}")
            out = ogg
        final = os.path.join(dst, job.rel)
        os.makedirs(os.path.dirname(final), exist_ok=True)
        shutil.move(out, final)
        return round(seconds, 3)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def write_if_changed(path, data):
    text = json.dumps(data, ensure_ascii=False, indent=1, sort_keys=True) + "\n"
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".part", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".part", path)
    return True


class Plan:
    def __init__(self, src, dst, cache):
        self.src, self.dst, self.cache = src, dst, cache
        self.versions = tool_versions()
        self.jobs = []
        for plan, what in ((voice_jobs, "VoiceScript/voices.json"), (sound_jobs, "SoundScript/sounds.json")):
            try:
                self.jobs += plan(src, self.versions)
            except (KeyError, TypeError, AttributeError, ValueError) as e:
                raise BuildError(f"{what} lacks a field or has one of the wrong kind ({type(e).__name__}: {e})")
        self.folders = sorted({os.path.dirname(j.rel) for j in self.jobs})
        # The runtime files this build writes besides the mirror (the mirror leaves them alone).
        self.owned = {os.path.normpath(os.path.join(dst, j.rel)) for j in self.jobs}
        for folder in self.folders:
            self.owned.add(os.path.normpath(os.path.join(dst, folder, "names.json")))
            self.owned.add(os.path.normpath(os.path.join(dst, folder, self.manifest_name(folder))))

    @staticmethod
    def manifest_name(folder):
        return VOICE_MANIFEST if folder.startswith(VOICE_DIR + "/") else SOUND_MANIFEST

    def run(self, workers):
        state_path = os.path.join(self.cache, STATE_FILE)
        try:
            with open(state_path, encoding="utf-8") as f:
                state = json.load(f)
        except (OSError, ValueError):
            state = {}
        todo = [j for j in self.jobs
                if state.get(j.rel, {}).get("hash") != j.digest or not os.path.isfile(os.path.join(self.dst, j.rel))]
        errors = []
        started = time.monotonic()
        if todo:
            os.makedirs(self.cache, exist_ok=True)
            for old in os.listdir(self.cache):  # left by a build that was killed
                if old.startswith("scratch-"):
                    shutil.rmtree(os.path.join(self.cache, old), ignore_errors=True)
            scratch = tempfile.mkdtemp(prefix="scratch-", dir=self.cache)
            try:
                with ThreadPoolExecutor(max_workers=workers) as pool:
                    futures = [(j, pool.submit(make, j, self.dst, scratch)) for j in todo]
                    for j, fut in futures:
                        try:
                            state[j.rel] = {"hash": j.digest, "seconds": fut.result()}
                        except BuildError as e:
                            errors.append(str(e))
                            state.pop(j.rel, None)
            finally:
                shutil.rmtree(scratch, ignore_errors=True)
                planned = {j.rel for j in self.jobs}
                write_if_changed(state_path, {k: v for k, v in state.items() if k in planned})
        if errors:
            raise BuildError("\n  ".join(["some sounds could not be made:"] + errors))
        for folder in self.folders:
            self.write_folder(folder, state)
        return len(todo), time.monotonic() - started

    def write_folder(self, folder, state):
        jobs = [j for j in self.jobs if os.path.dirname(j.rel) == folder]
        names, manifest = {}, {}
        src_names = os.path.join(self.src, folder, "names.json")
        if os.path.isfile(src_names):
            names.update(read_json(src_names, "names.json"))
        for j in jobs:
            file = os.path.basename(j.rel)
            stem = os.path.splitext(file)[0]
            if stem in names and names[stem] != j.name:
                raise BuildError(f"content/{folder}/names.json already gives {stem} the name '{names[stem]}'")
            names[stem] = j.name
            entry = {"file": file, "seconds": state[j.rel]["seconds"]}
            if j.speaker:
                entry["speaker"] = j.speaker
            manifest[j.name] = entry
        write_if_changed(os.path.join(self.dst, folder, "names.json"), names)
        write_if_changed(os.path.join(self.dst, folder, self.manifest_name(folder)), manifest)


def worker_count():
    try:
        return max(1, int(os.environ.get("ZB_CONTENT_JOBS", "")))
    except ValueError:
        return min(4, os.cpu_count() or 1)
