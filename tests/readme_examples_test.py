#!/usr/bin/env python3
"""The README's examples, run as written: each command of its code blocks
that starts a built program runs in a fresh folder of its own where
build/release is the build being tested, as a user runs it from the clone,
and what its comment (or the text around it) says it gives is checked.

    readme_examples_test.py README BUILD

The headless runner's examples run as they are; the terminal's in a tmux
pane; the window's without a display, where it must refuse only for want
of one (so its options were taken). Build and install commands are not
run: the targets they name must be in BUILD. Printed as PASS/FAIL lines
and a closing "N passed, N failed".
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

README, BUILD = sys.argv[1], os.path.realpath(sys.argv[2])
PROGRAMS = ("dicestudy-headless", "dicestudy-term", "dicestudy")
results = {"passed": 0, "failed": 0}


def check(name, ok, detail=""):
    results["passed" if ok else "failed"] += 1
    print(("PASS " if ok else "FAIL ") + name + ("" if ok or not detail else ": " + detail))
    return ok


# --- The README's code blocks: indented four spaces after a blank line,
# each with the section it is in and the paragraph before it.
def code_blocks(text):
    blocks, section, paragraph, block, previous_blank = [], "", [], None, True
    for line in text.split("\n"):
        if block is not None:
            if line.startswith("    ") or line.strip() == "":
                block["lines"].append(line[4:])
                continue
            while block["lines"] and not block["lines"][-1].strip():
                block["lines"].pop()
            blocks.append(block)
            block, paragraph = None, []
        if line.startswith("    ") and previous_blank:
            block = {"section": section, "before": " ".join(paragraph), "lines": [line[4:]]}
            continue
        if line.startswith("#"):
            section, paragraph = line.lstrip("# "), []
        elif line.strip():
            paragraph = (paragraph if not previous_blank else []) + [line]
        previous_blank = line.strip() == ""
    if block is not None:
        blocks.append(block)
    return blocks


# A block's examples: the commands under one comment run together; commands
# with no comment of their own run one by one.
def examples(block):
    found, comment, commands = [], [], []

    def flush():
        if commands:
            found.append({"section": block["section"], "before": block["before"],
                          "comment": " ".join(comment), "commands": list(commands)})

    for line in block["lines"]:
        if line.startswith("#"):
            if commands:
                flush()
                comment, commands[:] = [], []
            comment.append(line.lstrip("# ").strip())
        elif not line.strip():
            flush()
            comment, commands[:] = [], []
        elif comment:
            commands.append(line)
        else:
            commands.append(line)
            flush()
            commands[:] = []
    flush()
    return found


def program_of(command):
    match = re.search(r"(?:^|\s)build/release/(dicestudy(?:-headless|-term)?)\b", command)
    return match.group(1) if match else None


# The keys of a --keys script, counted as the runner types them.
def key_count(script):
    return len(re.findall(r"\{\{|\{[^}]*\}|.", script, re.S))


def keys_of(command):
    match = re.search(r"--keys[ =]'([^']*)'", command)
    return match.group(1) if match else ""


def folder_for_run():
    folder = tempfile.mkdtemp(prefix="readme-example-")
    os.makedirs(os.path.join(folder, "build"))
    os.symlink(BUILD, os.path.join(folder, "build", "release"))
    return folder


def run_shell(script, folder, timeout=300, env=None):
    return subprocess.run(["bash", "-c", script], cwd=folder, capture_output=True, text=True,
                          timeout=timeout, env=env)


def snapshots(folder, name="shots"):
    path = os.path.join(folder, name)
    return sorted(os.listdir(path)) if os.path.isdir(path) else []


def snapshot_json(folder, stem, name="shots"):
    with open(os.path.join(folder, name, stem + ".json")) as file:
        return json.load(file)


def numbered(files):
    return sorted({f.split(".")[0] for f in files if f.split(".")[0].isdigit()})


def studies(folder):
    """Each study seen in the numbered snapshots, as (throws, complete, seedTicks)."""
    seen = []
    for stem in numbered(snapshots(folder)):
        study = snapshot_json(folder, stem).get("study")
        if study and study.get("complete") and (not seen or seen[-1][0] != study["throws"]):
            seen.append((study["throws"], study["complete"], study["seedTicks"]))
    return seen


# --- What each headless example's comment claims, keyed by the comment.
def every_screen(example, folder, run):
    files = snapshots(folder)
    waits = numbered(files)
    typed = key_count(keys_of(example["commands"][-1]))
    check("every screen saved: one snapshot a key wait, 001 on", waits == [f"{n:03d}" for n in range(1, typed + 1)],
          f"{waits} for {typed} keys")
    last = snapshot_json(folder, waits[-1])["study"] if waits else {}
    check("every screen saved: the last wait is the chart of 120 throws",
          last.get("throws") == 120 and last.get("complete") is True, str(last))
    check("every screen saved: and the end screen", "end.png" in files and "end.json" in files, str(files))


def last_screen_only(example, folder, run):
    files = snapshots(folder)
    check("only the last screen: the end snapshot alone",
          files and all(f.startswith("end.") for f in files), str(files))
    end = snapshot_json(folder, "end") if "end.json" in files else {}
    study = end.get("study", {})
    check("only the last screen: it is the chart of a million throws (a graphics mode, the study complete)",
          end.get("mode") in (4, 5, 6) and study.get("throws") == 1000000 and study.get("complete") is True,
          f"mode {end.get('mode')}, {study.get('throws')} throws, complete {study.get('complete')}")


def keys_from_file(example, folder, run):
    ticks = int(re.search(r"--ticks[ =](\d+)", example["commands"][-1]).group(1))
    seen = studies(folder)
    check("keys from a file: one study after another (36 throws, then 500), each on the standing clock",
          seen == [(36, True, ticks), (500, True, ticks)], str(seen))


def title_text(example, folder, run):
    rows = [line.rstrip() for line in run.stdout.split("\n")]
    check("the title screen's text on standard output",
          "Simulazione di N lanci di due dadi:" in rows and "Quanti lanci?" in rows, run.stdout[:400])


CLAIMS = [
    (r"^A study of 120 throws at a fixed clock; every screen saved in shots/$", every_screen),
    (r"^Only the last screen of a study of a million throws", last_screen_only),
    (r"^The keys from a file, one study after another$", keys_from_file),
    (r"^The text of the title screen$", title_text),
]


def same_arithmetic(example, folder, run):
    """The arithmetic section: both arithmetics give identical results."""
    def swapped(match):
        return "--arithmetic " + ("software" if match.group(1) != "software" else "x87")

    other = re.sub(r"--arithmetic[ =](\S+)", swapped, example["commands"][-1]).replace(" shots", " other-shots")
    again = run_shell(other, folder)
    check(f"'{other}' exits 0", again.returncode == 0, again.stderr)
    differing = [f for f in snapshots(folder) if f not in snapshots(folder, "other-shots") or
                 open(os.path.join(folder, "shots", f), "rb").read() !=
                 open(os.path.join(folder, "other-shots", f), "rb").read()]
    check("the other arithmetic gives identical snapshots, file for file",
          snapshots(folder) and not differing and snapshots(folder) == snapshots(folder, "other-shots"), str(differing))


def headless_example(example):
    script = "\n".join(example["commands"])
    folder = folder_for_run()
    try:
        run = run_shell(script, folder)
        label = example["comment"] or script
        check(f"[{example['section']}] {label}: exits 0", run.returncode == 0, run.stderr[-400:])
        claimed = [claim for pattern, claim in CLAIMS if re.search(pattern, example["comment"])]
        if "--arithmetic" in script and not example["comment"]:
            claimed.append(same_arithmetic)
        for claim in claimed:
            claim(example, folder, run)
        if not claimed:
            print(f"  (no claim of its own to check beyond its exit status: {label})")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def window_example(example):
    """Without a display the window refuses in one line (status 1), which it
    does only once its options are taken."""
    script = "\n".join(example["commands"])
    folder = folder_for_run()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    try:
        if not os.path.exists(os.path.join(BUILD, "dicestudy")):
            print(f"SKIPPED: {script} (no window program in this build)")
            return
        run = run_shell(script, folder, timeout=60, env=env)
        check(f"[{example['section']}] {script}: its options are taken (without a display: status 1, one line)",
              run.returncode == 1 and re.fullmatch(r"dicestudy: cannot open a window \(.*\); dicestudy-headless runs "
                                                   r"without a display\n", run.stderr) is not None,
              f"status {run.returncode}, {run.stderr!r}")
        check(f"[{example['section']}] {script}: nothing written",
              os.listdir(folder) == ["build"], str(os.listdir(folder)))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def terminal_example(example):
    """In a tmux pane: the title, a study of 36 throws to its again prompt,
    and an end with status 0 after n."""
    script = "\n".join(example["commands"])
    if shutil.which("tmux") is None:
        check(f"{script}: tmux is there to run it", False)
        return
    if not os.path.exists(os.path.join(BUILD, "dicestudy-term")):
        print(f"SKIPPED: {script} (no terminal program in this build)")
        return
    folder = folder_for_run()
    status_folder = tempfile.mkdtemp(prefix="readme-example-status-")
    status_file = os.path.join(status_folder, "status")
    tmux = ["tmux", "-L", f"readme-examples-{os.getpid()}", "-f", "/dev/null"]

    def pane(*arguments):
        return subprocess.run(tmux + list(arguments), capture_output=True, text=True, timeout=20).stdout

    def dead():
        return os.path.exists(status_file + ".done")

    # The words of the screen, whatever the spacing of its cells.
    def wait_for(words, what, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            screen = pane("capture-pane", "-p", "-t", "example").replace(" ", "")
            if all(word.replace(" ", "") in screen for word in words):
                return check(f"[{example['section']}] {script}: {what}", True)
            if dead():
                break
            time.sleep(0.1)
        return check(f"[{example['section']}] {script}: {what}", False,
                     "the pane shows:\n" + pane("capture-pane", "-p", "-t", "example"))

    try:
        pane("new-session", "-d", "-x", "100", "-y", "30", "sleep 600")
        pane("set-option", "-g", "remain-on-exit", "on")
        # The shell a user types the command into, which keeps its status:
        # tmux 3.3 at times leaves a pane's ended program unreaped.
        pane("new-window", "-n", "example", "-c", folder, "bash", "-c",
             f'{script}\necho $? >"$0"; touch "$0.done"; exec sleep 600', status_file)
        if wait_for(["Simulazione di N lanci di due dadi:", "Quanti lanci?"], "shows the title screen"):
            pane("send-keys", "-t", "example", "3", "6", "Enter")
            if wait_for(["ancora (s/n)?", "36"], "a study of 36 throws reaches the again prompt"):
                pane("send-keys", "-t", "example", "n")
                deadline = time.monotonic() + 30
                while time.monotonic() < deadline and not os.path.exists(status_file + ".done"):
                    time.sleep(0.1)
                status = open(status_file).read().strip() if os.path.exists(status_file + ".done") else "none"
                check(f"[{example['section']}] {script}: n ends it with status 0", status == "0", status)
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True, timeout=20)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(status_folder, ignore_errors=True)


def build_step(example):
    """Build steps are the test command's own build: what they name is there.
    The number of targets checked."""
    named = 0
    for command in example["commands"]:
        for target in re.findall(r"--target\s+((?:[\w-]+\s*)+)", command):
            for name in target.split():
                check(f"[{example['section']}] {command}: names a target this build has ({name})",
                      os.path.exists(os.path.join(BUILD, name)))
                named += 1
    return named


# A one-line error report shown after the text that names its count.
def error_report(block):
    count = re.search(r"\b(\d+E\d+), say\b", block["before"])
    if not count:
        return False
    folder = folder_for_run()
    try:
        run = run_shell(f"build/release/dicestudy-headless --ticks 0 --keys '{count.group(1)}{{Enter}}'", folder)
        check(f"[{block['section']}] a count of {count.group(1)} ends with '{block['lines'][0]}'",
              run.stderr.rstrip() == block["lines"][0], repr(run.stderr))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return True


def main():
    with open(README, encoding="utf-8") as file:
        blocks = code_blocks(file.read())
    ran = 0
    shown = set()
    for block in blocks:
        if len(block["lines"]) == 1 and re.fullmatch(r"Error \d+  at pgm-ctr: \d+", block["lines"][0]):
            ran += error_report(block)
            continue
        for example in examples(block):
            first = example["commands"][0]
            programs = {program_of(command) for command in example["commands"]} - {None}
            shown |= programs
            if re.match(r"cmake\s", first) and not programs:
                if not build_step(example):
                    continue
            elif "dicestudy-term" in programs:
                terminal_example(example)
            elif "dicestudy-headless" in programs:
                headless_example(example)
            elif "dicestudy" in programs:
                window_example(example)
            else:
                continue
            ran += 1
    check("the README has examples to run", ran >= 8, f"{ran} found")
    for program in PROGRAMS:
        check(f"the README shows how to run build/release/{program}", program in shown)
    print(f"{results['passed']} passed, {results['failed']} failed")
    return 0 if results["failed"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
