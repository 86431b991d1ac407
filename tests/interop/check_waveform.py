#!/usr/bin/python3
"""Interop test of waveforms and audio.

Reading: pydicom's waveform_ecg.dcm (2 groups of 12 SS channels, 77 annotations) must read to
the groups, channels, samples, sources, sensitivities and annotations pydicom gives; its groups
stored again by us must read the same in pydicom's multiplex_array and in our reading.
Writing: groups we store for every interpretation, in implicit VR, explicit VR and big endian,
must read back in pydicom's multiplex_array to our samples (big endian words swapped back:
multiplex_array takes them in the machine's order).
Audio: WAVE files made by sox (8 and 16-bit PCM, A-law, mu-law, mono and stereo, odd lengths)
must load to the samples sox decodes (16-bit PCM reduced to its high byte plus 128); the DICOM
files `vtdic audio --from` makes must pass dciodvfy, and the WAVE files `vtdic audio` writes
back must pass soxi and decode in sox to our samples byte for byte.

usage: check_waveform.py BIN_DIR WORK_DIR TEST_FILES_DIR
"""
import json
import os
import subprocess
import sys

import numpy as np
import pydicom
from pydicom.waveforms.numpy_handler import multiplex_array

from runner import crash_of, run

TYPES = {"POINT": 1, "MULTIPOINT": 2, "SEGMENT": 3, "MULTISEGMENT": 4, "BEGIN": 5, "END": 6}
DTYPES = {"SS": np.int16, "US": np.uint16, "SB": np.int8, "UB": np.uint8, "MB": np.uint8,
          "AB": np.uint8}


def ours(bin_dir, path):
    process = run([os.path.join(bin_dir, "vtdic_waveform"), "print", path])
    crash = crash_of(process)
    if crash or process.returncode != 0:
        raise RuntimeError(f"{path}: {crash or process.stderr.decode()}")
    return json.loads(process.stdout)


def text(value):
    return None if value is None else str(value).rstrip(" ")


def code_of(item, keyword):
    sequence = item.get(keyword)
    if not sequence:
        return None
    return {"value": text(sequence[0].get("CodeValue")),
            "meaning": text(sequence[0].get("CodeMeaning"))}


def expected_annotation(item):
    """What a channel keeps of an annotation item: with a text only the text; otherwise the
    concept name, the concept code or else the numbers; the units; a type with values."""
    note = {"text": text(item.get("UnformattedTextValue")), "name": None, "concept": None,
            "numbers": [], "units": code_of(item, "MeasurementUnitsCodeSequence"),
            "type": 0, "positions": []}
    if note["text"] is None:
        note["name"] = code_of(item, "ConceptNameCodeSequence")
        note["concept"] = code_of(item, "ConceptCodeSequence")
        if note["concept"] is None and "NumericValue" in item:
            value = item.NumericValue
            note["numbers"] = [float(v) for v in (value if isinstance(value, list) or
                                                  hasattr(value, "__len__") and
                                                  not isinstance(value, str) else [value])]
    kind = TYPES.get(str(item.get("TemporalRangeType", "")).upper(), 0)
    positions = item.get("ReferencedSamplePositions")
    if kind and positions is not None:
        positions = [int(p) for p in (positions if hasattr(positions, "__len__") else [positions])]
        if positions:
            note["type"], note["positions"] = kind, positions
    return note


def comparable(note):
    def code(entry):
        return None if entry is None else {"value": entry["value"], "meaning": entry["meaning"]}
    return {"text": note["text"], "name": code(note["name"]), "concept": code(note["concept"]),
            "numbers": [float(v) for v in note["numbers"]], "units": code(note["units"]),
            "type": note["type"], "positions": note["positions"]}


def check_ecg(bin_dir, work, files):
    path = os.path.join(files, "waveform_ecg.dcm")
    problems = []
    ds = pydicom.dcmread(path)
    groups = ours(bin_dir, path)
    if len(groups) != len(ds.WaveformSequence):
        return [f"ecg: {len(groups)} groups, pydicom {len(ds.WaveformSequence)}"]
    annotations = ds.get("WaveformAnnotationSequence", [])
    total = 0
    for g, (group, item) in enumerate(zip(groups, ds.WaveformSequence)):
        raw = multiplex_array(ds, g, as_raw=True)
        where = f"ecg group {g + 1}"
        if group["interpretation"] != item.WaveformSampleInterpretation:
            problems.append(f"{where}: interpretation {group['interpretation']}")
        if group["frequency"] != float(item.SamplingFrequency):
            problems.append(f"{where}: frequency {group['frequency']}")
        if group["samples"] != raw.shape[0] or len(group["channels"]) != raw.shape[1]:
            problems.append(f"{where}: {group['samples']} x {len(group['channels'])}, pydicom "
                            f"{raw.shape}")
            continue
        for c, (channel, definition) in enumerate(zip(group["channels"],
                                                      item.ChannelDefinitionSequence)):
            at = f"{where} channel {c + 1}"
            if not np.array_equal(np.array(channel["samples"]), raw[:, c]):
                problems.append(f"{at}: samples differ from multiplex_array")
            source = code_of(definition, "ChannelSourceSequence")
            if {k: channel["source"][k] for k in ("value", "meaning")} != source:
                problems.append(f"{at}: source {channel['source']}, pydicom {source}")
            if "ChannelSensitivity" in definition:
                wanted = (float(definition.ChannelSensitivity),
                          float(definition.get("ChannelSensitivityCorrectionFactor", 1.0)),
                          float(definition.get("ChannelBaseline", 0.0)),
                          code_of(definition, "ChannelSensitivityUnitsSequence"))
                got = (channel.get("sensitivity"), channel.get("correction"),
                       channel.get("baseline"),
                       channel.get("units") and {k: channel["units"][k]
                                                 for k in ("value", "meaning")})
                if got != wanted:
                    problems.append(f"{at}: sensitivity {got}, pydicom {wanted}")
            expected = []
            for note in annotations:
                references = list(note.get("ReferencedWaveformChannels", []))
                for i in range(0, len(references) - 1, 2):
                    if references[i] == g + 1 and references[i + 1] in (0, c + 1):
                        if "UnformattedTextValue" in note or "ConceptNameCodeSequence" in note:
                            expected.append(expected_annotation(note))
            got = [comparable(note) for note in channel["annotations"]]
            total += len(got)
            if got != expected:
                problems.append(f"{at}: {len(got)} annotations, pydicom {len(expected)}; first "
                                f"difference {next((p for p in zip(got, expected) if p[0] != p[1]), None)}")
    if total == 0:
        problems.append("ecg: no annotation read at all")
    copy = os.path.join(work, "ecg-copy.dcm")
    process = run([os.path.join(bin_dir, "vtdic_waveform"), "copy", path, copy])
    if process.returncode != 0:
        problems.append("ecg: storing the groups again failed")
    else:
        stored = pydicom.dcmread(copy)
        for g in range(len(ds.WaveformSequence)):
            if not np.array_equal(multiplex_array(stored, g, as_raw=True),
                                  multiplex_array(ds, g, as_raw=True)):
                problems.append(f"ecg group {g + 1} stored again: multiplex_array differs")
        if ours(bin_dir, copy) != groups:
            problems.append("ecg stored again: our reading differs from the original's")
    print(f"ecg: {len(groups)} groups, {total} channel annotations compared")
    return problems


def narrowed(values, interpretation):
    """Sample values narrowed as the group narrows 32-bit input."""
    values = np.asarray(values, dtype=np.int64)
    return values.astype(np.int32).astype(DTYPES[interpretation]).astype(np.int64)


def check_writing(bin_dir, work):
    problems = []
    channels, samples = 3, 1001  # odd: 8-bit data gets a fill byte
    k = np.arange(samples)[:, None]
    c = np.arange(channels)[None, :]
    values = (k * 7919 + c * 104729) % 131072 - 65536
    for interpretation in DTYPES:
        for encoding in ("implicit", "explicit", "big-endian"):
            out = os.path.join(work, f"group-{interpretation}-{encoding}.dcm")
            process = run([os.path.join(bin_dir, "vtdic_waveform"), "build", out, interpretation,
                           str(channels), str(samples), encoding])
            if process.returncode != 0:
                problems.append(f"{interpretation} {encoding}: build failed")
                continue
            expected = narrowed(values, interpretation)
            raw = multiplex_array(pydicom.dcmread(out), 0, as_raw=True)
            if encoding == "big-endian":
                # pydicom 2.3.1's multiplex_array takes the bytes in the machine's order
                # whatever the transfer syntax (dcmdump shows the words of these files right).
                raw = raw.byteswap()
            raw = raw.astype(np.int64)
            if not np.array_equal(raw, expected):
                problems.append(f"{interpretation} {encoding}: multiplex_array differs")
            back = ours(bin_dir, out)[0]
            mine = np.array([ch["samples"] for ch in back["channels"]]).T
            if not np.array_equal(mine, expected):
                problems.append(f"{interpretation} {encoding}: our reading differs")
    print(f"writing: {len(DTYPES) * 3} groups read back by multiplex_array")
    return problems


# (name, sox options of the input, encoding sox decodes it to for the comparison)
AUDIO = [
    ("pcm8-mono", ["-c", "1", "-b", "8", "-e", "unsigned-integer"], "unsigned-integer"),
    ("pcm8-stereo", ["-c", "2", "-b", "8", "-e", "unsigned-integer"], "unsigned-integer"),
    ("pcm16-mono", ["-c", "1", "-b", "16", "-e", "signed-integer"], None),
    ("pcm16-stereo", ["-c", "2", "-b", "16", "-e", "signed-integer"], None),
    ("alaw-mono", ["-c", "1", "-e", "a-law"], "a-law"),
    ("alaw-stereo", ["-c", "2", "-e", "a-law"], "a-law"),
    ("mulaw-mono", ["-c", "1", "-e", "mu-law"], "mu-law"),
    ("mulaw-stereo", ["-c", "2", "-e", "mu-law"], "mu-law"),
]
WRITTEN = {"UB": ("unsigned-integer", "Unsigned Integer PCM"), "AB": ("a-law", "A-law"),
           "MB": ("mu-law", "u-law")}


def sox_raw(path, encoding, bits):
    return subprocess.run(["sox", path, "-t", "raw", "-e", encoding, "-b", str(bits), "-"],
                          capture_output=True, check=True).stdout


def dciodvfy_errors(path):
    process = subprocess.run(["dciodvfy", path], capture_output=True, text=True)
    return [line for line in (process.stdout + process.stderr).splitlines()
            if line.startswith("Error")]


def check_audio(bin_dir, work):
    problems = []
    vtdic = os.path.join(bin_dir, "vtdic")
    for name, options, decoded in AUDIO:
        for rate, length in ((8000, 101), (22050, 77)):
            label = f"{name} {rate} Hz"
            wav = os.path.join(work, f"{name}-{rate}.wav")
            subprocess.run(["sox", "-n", "-r", str(rate)] + options +
                           [wav, "synth", f"{length}s", "sine", "300-3000", "vol", "0.9"],
                           check=True)
            stereo = "2" in options[1]
            if decoded:
                expected = np.frombuffer(sox_raw(wav, decoded, 8), dtype=np.uint8)
            else:  # the high byte of s + 32768, as the 16-bit samples are held
                signed = np.frombuffer(sox_raw(wav, "signed-integer", 16), dtype="<i2")
                expected = ((signed.astype(np.int32) + 32768) >> 8).astype(np.uint8)
            expected = expected.reshape(-1, 2 if stereo else 1)
            dcm = os.path.join(work, f"{name}-{rate}.dcm")
            process = run([vtdic, "audio", "--from", wav, "--patient-name", "Doe^Jo",
                           "--patient-id", "WAVE-1", dcm])
            if crash_of(process) or process.returncode != 0:
                problems.append(f"{label}: vtdic audio --from failed: {process.stderr[-300:]}")
                continue
            group = ours(bin_dir, dcm)[0]
            mine = np.array([ch["samples"] for ch in group["channels"]]).T
            if mine.shape != expected.shape or not np.array_equal(mine, expected):
                problems.append(f"{label}: samples {mine.shape} differ from sox's {expected.shape}")
            errors = dciodvfy_errors(dcm)
            voice = rate == 8000 and not stereo
            sop = pydicom.dcmread(dcm).SOPClassUID
            wanted_class = "1.2.840.10008.5.1.4.1.1.9.4." + ("1" if voice else "2")
            if sop != wanted_class:
                problems.append(f"{label}: SOP class {sop}, expected {wanted_class}")
            # dicom3tools of Debian 12 does not know General Audio Waveform yet.
            unknown = ["Error - Information Object Not found"]
            if errors and errors != ([] if voice else unknown):
                problems.append(f"{label}: dciodvfy: {errors[:3]}")
            back = os.path.join(work, f"{name}-{rate}-back.wav")
            process = run([vtdic, "audio", dcm, back])
            if process.returncode != 0:
                problems.append(f"{label}: vtdic audio to WAVE failed: {process.stderr[-300:]}")
                continue
            encoding, soxi_name = WRITTEN[group["interpretation"]]
            info = {key: subprocess.run(["soxi", flag, back], capture_output=True, text=True,
                                        check=True).stdout.strip()
                    for key, flag in (("channels", "-c"), ("rate", "-r"), ("bits", "-b"),
                                      ("encoding", "-e"))}
            if info != {"channels": str(expected.shape[1]), "rate": str(rate), "bits": "8",
                        "encoding": soxi_name}:
                problems.append(f"{label}: soxi {info}")
            if sox_raw(back, encoding, 8) != mine.astype(np.uint8).tobytes():
                problems.append(f"{label}: sox decodes our WAVE file to other bytes")
    process = run([vtdic, "audio", os.path.join(work, "group-SS-explicit.dcm"),
                   os.path.join(work, "refused.wav")])
    if process.returncode != 1 or os.path.exists(os.path.join(work, "refused.wav")):
        problems.append("an SS group was not refused as audio")
    wav = os.path.join(work, "pcm8-mono-8000.wav")
    voice = os.path.join(work, "pcm8-mono-8000.dcm")
    for arguments, status, words in (
            (["--group", "2", voice, os.path.join(work, "g2.wav")], 1, "no waveform group 2"),
            (["--group", "0", voice, os.path.join(work, "g0.wav")], 2, "--group takes"),
            (["--from", os.path.join(work, "missing.wav"), os.path.join(work, "m.dcm")], 1,
             "no such file"),
            (["--from", voice, os.path.join(work, "not-wave.dcm")], 1, "not a usable WAVE"),
            (["--from", wav, "--colour", "red", os.path.join(work, "c.dcm")], 2,
             "unknown option"),
            ([voice], 2, "give an input and an output")):
        process = run([vtdic, "audio"] + arguments)
        message = process.stderr.decode("utf-8", "replace")
        if crash_of(process) or process.returncode != status or words not in message:
            problems.append(f"vtdic audio {' '.join(arguments)}: status {process.returncode}, "
                            f"{message.strip()!r}")
    print(f"audio: {len(AUDIO) * 2} sox files in and out")
    return problems


def main():
    bin_dir, work, files = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    problems = check_ecg(bin_dir, work, files) + check_writing(bin_dir, work) + check_audio(bin_dir, work)
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
