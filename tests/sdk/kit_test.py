#!/usr/bin/env python3
"""Tests of the installed kit: a program built outside the tree from the kit
alone, run in the installed emulator.

  kit_test.py install BUILD PREFIX SOURCE    install the kit; nothing in it names SOURCE or BUILD
  kit_test.py starter PREFIX WORK            console-new a project, build it, run it, judge it
  kit_test.py refusals PREFIX WORK           console-new's refused arguments
  kit_test.py same-bytes PREFIX WORK FIRMWARE_BUILD SOURCE
                                             programs built in and out of the tree are the same
  kit_test.py type-id-clash PREFIX WORK      a program whose type ids clash does not build
  kit_test.py deb BUILD WORK                 the Debian package: its contents and dependencies, a
                                             starter built on it unpacked and found without a prefix;
                                             with CONSOLE_SDK_INSTALL_DEB=1 (CI, as root) installed too
"""
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import wave
import zlib
from pathlib import Path


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def kit_env(prefix):
    """The environment of a newcomer's shell: the kit's bin and the system's."""
    env = dict(os.environ)
    env["PATH"] = f"{prefix}/bin:/usr/bin:/bin"
    return env


def run(args, env=None, cwd=None, expect=0, merged=False, timeout=None):
    """The finished process; with `merged` its stderr is in stdout, in order.
    One still running after `timeout` s fails the test."""
    try:
        r = subprocess.run([str(a) for a in args], env=env, cwd=cwd, text=True, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT if merged else subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired as e:
        fail(f"{' '.join(map(str, args))} still ran after {timeout} s:\n{e.stdout}")
    if expect is not None and r.returncode != expect:
        fail(f"{' '.join(map(str, args))} exited {r.returncode}, not {expect}:\n{r.stdout}\n{r.stderr}")
    return r


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    path.parent.mkdir(parents=True, exist_ok=True)
    return path


def build_with_kit(prefix, project, env=None, expect=0, name_prefix=True, build_type=None):
    """Configures with only the kit's prefix named and CMake's default
    generator, as a newcomer does, and builds; the build's output. With a
    build type, into a folder of its own named after it."""
    env = env or kit_env(prefix)
    env.pop("CMAKE_GENERATOR", None)
    folder = project / ("build" if build_type is None else f"build-{build_type}")
    shutil.rmtree(folder, ignore_errors=True)
    args = ["cmake", "-S", project, "-B", folder]
    if name_prefix:
        args.append(f"-DCMAKE_PREFIX_PATH={prefix}")
    if build_type is not None:
        args.append(f"-DCMAKE_BUILD_TYPE={build_type}")
    run(args, env=env)
    return run(["cmake", "--build", folder], env=env, expect=expect, merged=True)


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB PNG without interlace."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG")
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 2):
                fail(f"{path}: not 8-bit RGB")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, prior = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prior[i]
            c = prior[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
        prior = line
    return width, height, rows


def rgb565(colour):
    """The panel's 8-bit channels of an RGB565 colour, its bits repeated."""
    r, g, b = colour >> 11 & 31, colour >> 5 & 63, colour & 31
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)


def install(build, prefix, source):
    prefix = fresh(Path(prefix))
    run(["cmake", "--install", build, "--prefix", prefix])
    for need in ["bin/console-emu", "bin/console-emu-window.so", "bin/console-new", "bin/console-assets",
                 "lib/cmake/ConsoleSdk/ConsoleSdkConfig.cmake", "lib/console-sdk/image.ld",
                 "include/console-sdk/framework/game.hpp", "share/console-sdk/template/CMakeLists.txt",
                 "share/console-sdk/lpc11u6x.svd"]:
        if not (prefix / need).exists():
            fail(f"the kit has no {need}")
    # The kit's scripts, CMake files, headers, starter and the framework's
    # objects name no folder of this repository or its build.
    for path in prefix.rglob("*"):
        if path.is_file() and path.suffix not in (".so", "") or path.name == "console-new":
            text = path.read_text(errors="replace")
            for place in (str(Path(source).resolve()), str(Path(build).resolve())):
                if place in text:
                    fail(f"{path} names {place}")


def starter(prefix, work, name_prefix=True):
    prefix, work = Path(prefix), fresh(Path(work))
    project = work / "hello_game"
    env = kit_env(prefix)
    run([prefix / "bin/console-new", project, "hello_game"], env=env)
    for need in ["CMakeLists.txt", "README.md", ".vscode/launch.json", "main.cpp"]:
        if not (project / need).exists():
            fail(f"the starter project has no {need}")
    readme = (project / "README.md").read_text()
    for command in ["cmake --build build", "console-emu --window build/hello_game.elf",
                    "gdb-multiarch -x kit.gdb build/hello_game.elf -ex 'target remote :3333'"]:
        if command not in readme:
            fail(f"the starter's README lacks `{command}`")
    if any(b"@NAME@" in p.read_bytes() for p in project.rglob("*") if p.is_file()):
        fail("a placeholder is left in the starter project")

    for build_type in ["Debug", None]:
        built = build_with_kit(prefix, project, env, name_prefix=name_prefix, build_type=build_type)
        if "warning:" in built.stdout:
            fail(f"the starter project builds with warnings ({build_type or 'default'}):\n{built.stdout}")
    # The last line of the build's steps; make's progress lines aside.
    last = [line for line in built.stdout.splitlines() if not line.startswith("[")][-1]
    if not re.match(r"hello_game\.elf: flash \d+ of 262144 bytes .* RAM \d+ of 32768 bytes", last):
        fail(f"the build does not end with the program's flash and RAM line but with: {last}")
    elves = sorted(p.name for p in (project / "build").rglob("*.elf"))
    if elves != ["hello_game.elf"]:
        fail(f"the build made other images besides the program: {elves}")

    shots, wav, eeprom = Path(work) / "hello_game-shots", Path(work) / "hello_game.wav", Path(work) / "eeprom.bin"
    fresh(shots).mkdir()
    # Right moves the ball onto the target at (150, 110), a catch; A plays the
    # jingle, B recolours the ball, Reset opens the menu and A leaves it.
    run([prefix / "bin/console-emu", project / "build/hello_game.elf", "--ms", "3300", "--eeprom", eeprom,
         "--press", "Right@500-900", "--press", "A@1500-1600", "--press", "B@2000-2100",
         "--press", "Reset@2400-2450", "--press", "A@2700-2750",
         "--shot", f"{shots}/start.png@400", "--shot", f"{shots}/moved.png@1400",
         "--shot", f"{shots}/recoloured.png@2300", "--shot", f"{shots}/menu.png@2600",
         "--shot", f"{shots}/after-menu.png@3200", "--wav", wav], env=env)
    background, green, magenta, yellow = rgb565(0x0010), rgb565(0x07E0), rgb565(0xF81F), rgb565(0xFFE0)
    _, _, start = read_png(shots / "start.png")
    _, _, moved = read_png(shots / "moved.png")
    _, _, recoloured = read_png(shots / "recoloured.png")
    if start[110][110] != green or start[110][150] != yellow or start[170][200] != background:
        fail(f"at the start the ball is not green at (110, 110) and the target yellow at (150, 110) on the "
             f"background: {start[110][110]}, {start[110][150]}, {start[170][200]}")
    # picture.png, made into data by the build, at (4, 4): its corner white,
    # its middle yellow, an eye black and the mouth's bottom red.
    for (x, y), colour in {(0, 0): 0xFFFF, (12, 12): 0xFFE0, (8, 8): 0x0000, (12, 17): 0xF800}.items():
        if start[4 + y][4 + x] != rgb565(colour):
            fail(f"pixel ({x}, {y}) of the picture is {start[4 + y][4 + x]}, not {rgb565(colour)}")
    if not any(start[y][x] == rgb565(0xFFFF) for y in range(10, 18) for x in range(32, 90)):
        fail("the program's name is not written beside the picture")
    moved_to = [x for x in range(220) if moved[110][x] == green]
    if start[110][110] == moved[110][110] or not moved_to or min(moved_to) < 130:
        fail(f"holding Right did not move the ball right: green at {moved_to}")
    if moved[150][40] != yellow or yellow in moved[110][140:160]:
        fail("the caught target did not move on to its next place")
    if recoloured[110][moved_to[len(moved_to) // 2]] != magenta:
        fail("B did not turn the ball magenta")
    # The system menu draws over the screen; once it is left with A on
    # "Continue", the state draws itself again.
    _, _, menu = read_png(shots / "menu.png")
    _, _, after = read_png(shots / "after-menu.png")
    if menu == recoloured:
        fail("Reset did not open the system menu")
    if after != recoloured:
        fail("after the system menu the screen is not drawn again as it was")

    # The best score is saved: a second run on the same EEPROM starts with
    # the same screen but for the score's line.
    if b"hello_game" not in eeprom.read_bytes():
        fail("the catch saved no best score in the EEPROM")
    run([prefix / "bin/console-emu", project / "build/hello_game.elf", "--ms", "400", "--eeprom", eeprom,
         "--shot", f"{shots}/again.png@400"], env=env)
    _, _, again = read_png(shots / "again.png")
    changed = {y for y in range(176) if again[y] != start[y]}
    if not changed or not changed <= set(range(32, 40)):
        fail(f"the saved best score is not shown on the score's line alone: rows {sorted(changed)} changed")

    # The README's debugging pair, as the VS Code configuration starts it: a
    # breakpoint in the framework and one in the program's state are reached
    # through the kit's emulator, each shown with its line of source.
    launch = json.loads((project / ".vscode/launch.json").read_text())["configurations"][0]
    if launch["program"] != "${workspaceFolder}/build/hello_game.elf" or "--gdb 3333" not in launch["debugServerArgs"]:
        fail(f"the VS Code launch configuration does not debug the program: {launch}")
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    elf = project / "build/hello_game.elf"
    server = subprocess.Popen([str(prefix / "bin/console-emu"), "--gdb", str(port), str(elf)], env=env,
                              stderr=subprocess.PIPE, text=True)
    try:
        server.stderr.readline()  # the emulator listens once it says so
        session = run(["gdb-multiarch", "-batch", "-nx", *launch["miDebuggerArgs"].replace("${workspaceFolder}", str(project)).split(), elf,
                       "-ex", f"target remote :{port}", "-ex", "break up_nivra::uc_FrameLoop::run",
                       "-ex", "break uc_PlayState::init", "-ex", "continue", "-ex", "continue", "-ex", "kill"],
                      env=env, timeout=60)
    finally:
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
    stops = re.findall(r"^Breakpoint \d, (\S+) .* at (\S+):(\d+)\n(\d+)\t(.*)$", session.stdout, re.M)
    sources = {"up_nivra::uc_FrameLoop::run": prefix / "share/console-sdk/source/framework/frame_loop.cpp",
               "uc_PlayState::init": project / "play_state.cpp"}
    if [stop[0] for stop in stops] != list(sources):
        fail(f"gdb did not stop in the framework's loop and then in the program's state:\n{session.stdout}")
    for function, _, line, shown_line, text in stops:
        lines = sources[function].read_text().splitlines()
        if shown_line != line or lines[int(line) - 1].strip() != text.strip():
            fail(f"gdb did not show {function}'s line {line} of {sources[function]}:\n{session.stdout}")

    # The window module the kit carries beside the emulator loads and runs.
    window_env = dict(env, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    run([prefix / "bin/console-emu", project / "build/hello_game.elf", "--window", "--ms", "200"], env=window_env)

    with wave.open(str(wav)) as w:
        rate, samples = w.getframerate(), w.readframes(w.getnframes())
    values = struct.unpack(f"<{len(samples) // 2}h", samples)

    def spread(from_ms, to_ms):
        part = values[rate * from_ms // 1000:rate * to_ms // 1000]
        return max(part) - min(part)

    # Silence, the catch's jingle, silence, A's jingle.
    heard = [spread(200, 650), spread(750, 1000), spread(1150, 1450), spread(1500, 1700)]
    if heard[0] != 0 or heard[1] < 8000 or heard[2] != 0 or heard[3] < 8000:
        fail(f"the jingles of the catch and of A are not heard alone: spreads {heard}")


def refusals(prefix, work):
    prefix, work = Path(prefix), fresh(Path(work))
    full = work / "taken"
    full.mkdir(parents=True)
    (full / "notes.txt").write_text("mine\n")
    a_file = work / "a_file"
    a_file.write_text("mine\n")
    cases = [
        ([full], "exists and is not an empty folder"),
        ([a_file, "game"], "exists and is not an empty folder"),
        ([work / "new1", "9lives"], "is not a C++ identifier"),
        ([work / "new2", "my-game"], "is not a C++ identifier"),
        ([work / "new3", "class"], "is not a C++ identifier"),
        ([work / "new4", ""], "is not a C++ identifier"),
        ([work / "my-game"], "is not a C++ identifier"),
        ([], "usage: console-new DIR [NAME]"),
        ([work / "new5", "a", "b"], "usage: console-new DIR [NAME]"),
    ]
    for args, message in cases:
        r = run([prefix / "bin/console-new"] + args, env=kit_env(prefix), expect=None)
        lines = r.stderr.splitlines()
        if r.returncode != 2 or len(lines) != 1 or message not in lines[0] or r.stdout:
            fail(f"console-new {args}: exit {r.returncode}, stderr {r.stderr!r}; wanted 2 and one line with {message!r}")
    if sorted(p.name for p in full.iterdir()) != ["notes.txt"] or a_file.read_text() != "mine\n":
        fail("a refused console-new touched what was there")
    if any((work / f"new{i}").exists() for i in range(1, 6)) or (work / "my-game").exists():
        fail("a refused console-new made its folder")
    # An empty folder is taken, and the name defaults to the folder's.
    empty = fresh(work / "empty_one")
    empty.mkdir()
    run([prefix / "bin/console-new", empty], env=kit_env(prefix))
    if "add_console_program(empty_one " not in (empty / "CMakeLists.txt").read_text():
        fail("the program is not named after its folder")


def same_bytes(prefix, work, firmware_build, source):
    """Programs built out of the tree from the same sources give the .bin
    files of the tree's build: the guide's examples, and the snake and the
    comet (which have assets) with their own CMakeLists.txt."""
    prefix, work, firmware_build, source = Path(prefix), Path(work), Path(firmware_build), Path(source)
    # The guide's folder, its CMakeLists.txt included, as the tree's build
    # extracted it.
    projects = {"counter": fresh(work / "counter")}
    shutil.copytree(firmware_build / "docs/examples", projects["counter"])
    # A program folder of the tree, whose sources include their headers as
    # "<name>/...", under a project that adds it.
    for name in ["snake", "comet"]:
        project = projects[name] = fresh(work / name)
        shutil.copytree(source / "firmware" / name, project / name)
        (project / "CMakeLists.txt").write_text(
            "cmake_minimum_required(VERSION 3.20)\nfind_package(ConsoleSdk REQUIRED)\n"
            f"project({name} CXX)\nadd_subdirectory({name})\n"
            f"target_include_directories({name} PRIVATE ${{CMAKE_SOURCE_DIR}})\n")
    # The guide's folder holds a second program.
    images = {"counter": ["counter", "scroller"], "snake": ["snake"], "comet": ["comet"]}
    for name, project in projects.items():
        build_with_kit(prefix, project)
        for image in images[name]:
            ours = (project / f"build/{image}.bin").read_bytes()
            theirs = (firmware_build / f"{image}.bin").read_bytes()
            if ours != theirs:
                first = next((i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b), min(len(ours), len(theirs)))
                fail(f"{image}.bin differs from the tree's: {len(ours)} and {len(theirs)} bytes, first at {first:#x}")


def type_id_clash(prefix, work):
    """A program whose type ids clash with each other or with the
    framework's does not build, and says why."""
    prefix = Path(prefix)
    project = fresh(Path(work) / "clash")
    run([prefix / "bin/console-new", project, "clash"], env=kit_env(prefix))
    ids = project / "type_ids.hpp"
    original = ids.read_text()
    own = "inline constexpr unsigned long PlayState = 300;"
    table = "areFree({PlayState})"
    clashes = {
        "a framework id": [(own, own.replace("300", "252"))],
        "a framework id by name": [(own, own.replace("300", "up_core::up_lang::type_id::Game"))],
        "another of its own": [(own, own + "\ninline constexpr unsigned long Title = 300;"),
                               (table, "areFree({PlayState, Title})")],
    }
    for clash, edits in clashes.items():
        text = original
        for old, new in edits:
            text = text.replace(old, new)
        ids.write_text(text)
        r = build_with_kit(prefix, project, expect=None)
        if r.returncode == 0 or "a type id of the program is taken" not in r.stdout:
            fail(f"a type id equal to {clash} built, or failed without saying why:\n{r.stdout}")


def deb(build, work):
    build, work = Path(build), fresh(Path(work))
    run(["cpack", "--config", build / "CPackConfig.cmake", "-B", work])
    packages = list(work.glob("console-sdk_*_*.deb"))
    if len(packages) != 1:
        fail(f"cpack made {packages}, not one console-sdk_VERSION_ARCH.deb")
    package = packages[0]
    listing = run(["dpkg-deb", "-c", package]).stdout
    for need in ["./usr/bin/console-emu", "./usr/bin/console-emu-window.so", "./usr/bin/console-new",
                 "./usr/bin/console-assets", "./usr/lib/cmake/ConsoleSdk/console_assets.cmake",
                 "./usr/lib/cmake/ConsoleSdk/ConsoleSdkConfig.cmake", "./usr/lib/console-sdk/image.ld",
                 "./usr/lib/console-sdk/valid-code-checksum", "./usr/include/console-sdk/framework/game.hpp",
                 "./usr/share/console-sdk/template/CMakeLists.txt", "./usr/share/console-sdk/lpc11u6x.svd"]:
        if not re.search(r"\s" + re.escape(need) + r"$", listing, re.M):
            fail(f"{package.name} has no {need}")
    depends = run(["dpkg-deb", "-f", package, "Depends"]).stdout
    for need in ["cmake", "gcc-arm-none-eabi", "libnewlib-arm-none-eabi", "libstdc++-arm-none-eabi-newlib",
                 "libpng16-16", "libsdl2-2.0-0", "libsndfile1", "libimagequant0"]:
        if not re.search(r"(^|[ ,|])" + re.escape(need) + r"([ ,(]|$)", depends.strip()):
            fail(f"{package.name} does not depend on {need}: {depends}")
    # Unpacked elsewhere, with its bin on the PATH, the package is found the
    # way /usr is: from the PATH, with no prefix named.
    root = work / "root"
    run(["dpkg-deb", "-x", package, root])
    starter(root / "usr", work / "unpacked", name_prefix=False)
    if os.environ.get("CONSOLE_SDK_INSTALL_DEB") == "1":
        run(["apt-get", "install", "-y", "-q", "--no-install-recommends", package.resolve()])
        starter("/usr", work / "installed", name_prefix=False)


def main():
    command, args = sys.argv[1], sys.argv[2:]
    {"install": install, "starter": starter, "refusals": refusals, "same-bytes": same_bytes,
     "type-id-clash": type_id_clash, "deb": deb}[command](*args)
    print("ok")


if __name__ == "__main__":
    main()
