#!/usr/bin/env python3
"""console-emu's debugging tools with the real programs that read them: GDB
sessions through gdb-multiarch in batch mode, profiles through
callgrind_annotate, and instruction traces.

usage: debug_tools_test.py CASE EMULATOR DEMO_ELF TEST_IMAGE_DIR"""
import json
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

CASE, EMULATOR, DEMO, IMAGES = sys.argv[1:5]
TIMEOUT = 60
OUT = tempfile.mkdtemp(prefix=f"debug-{CASE}-")


def fail(message, output=""):
    sys.exit(f"FAIL {CASE}: {message}\n--- output ---\n{output}")


def expect_in_order(output, patterns):
    at = 0
    for pattern in patterns:
        match = re.compile(pattern, re.M).search(output, at)
        if not match:
            fail(f"expected /{pattern}/ after offset {at}", output)
        at = match.end()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_emulator(image, options, port):
    """console-emu with its GDB server, once it listens."""
    emulator = subprocess.Popen([EMULATOR, image, "--gdb", str(port), *options],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = emulator.stderr.readline()
    if "waiting for GDB" not in line:
        fail("the emulator did not start its server", line)
    return emulator


def gdb_session(image, commands, options=(), interrupt_after=None):
    """GDB's output, the emulator's output and its exit code."""
    port = free_port()
    emulator = start_emulator(image, options, port)
    args = ["gdb-multiarch", "-nx", "-q", "-batch", image, "-ex", f"target remote :{port}"]
    for command in commands:
        args += ["-ex", command]
    gdb = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        if interrupt_after is not None:  # Ctrl-C once GDB has let the program run that long
            marker = os.path.join(OUT, "continuing")
            while not os.path.exists(marker) and gdb.poll() is None:
                time.sleep(0.01)
            time.sleep(interrupt_after)
            gdb.send_signal(signal.SIGINT)
        output, _ = gdb.communicate(timeout=TIMEOUT)
        out, err = emulator.communicate(timeout=TIMEOUT)
    finally:  # nothing left running when a step times out
        for process in (gdb, emulator):
            if process.poll() is None:
                process.kill()
                process.wait()
    return output, out + err, emulator.returncode


def run_emulator(*args):
    result = subprocess.run([EMULATOR, *args], capture_output=True, text=True, timeout=TIMEOUT)
    if result.returncode != 0:
        fail(f"console-emu {' '.join(args)} exited with {result.returncode}", result.stderr)
    return result


def cycles_at(ms):
    summary = os.path.join(OUT, f"at{ms}.json")
    run_emulator(DEMO, "--ms", str(ms), "--json", summary)
    with open(summary) as f:
        return json.load(f)["cycles"]


# GDB sessions: image, emulator options, GDB commands, what GDB prints (in order).
FAULT = os.path.join(IMAGES, "fault.elf")
SEMIHOST = os.path.join(IMAGES, "semihost.elf")
IAP_CHECK = os.path.join(IMAGES, "iap_check.elf")
SESSIONS = {
    "gdb_break_bt": (DEMO, [], ["break drawFieldRows", "continue", "bt", "kill"], [
        r"^Breakpoint 1, drawFieldRows",
        r"^#0  drawFieldRows", r"^#1  .* in uc_Main::drawField", r"^#2  .* in uc_Main::update",
        r" in main \(\) at .*main\.cpp"]),
    "gdb_step_next_finish": (DEMO, [], [
        "break uc_Main::moveVimbles", "continue", "next", "finish", "next", "step", "bt 1", "kill"], [
        r"^Breakpoint 1, uc_Main::moveVimbles", r"^\d+\s+inline T\* nullCheck",
        r"^uc_Main::update .* at .*main_state\.cpp:\d+\n\d+\s+drawField\(\);",
        r"^\d+\s+drawReadout\(name\);", r"^uc_Main::drawReadout .* at .*readout\.cpp",
        r"^#0  uc_Main::drawReadout"]),
    "gdb_print_set": (DEMO, [], [
        "break uc_Main::moveVimbles", "continue", "print __timer", "set var __timer = 1234",
        "print __timer", "info breakpoints", "print $pc == $_", "print $sp == $msp", "kill"], [
        r"^\$1 = \d+", r"^\$2 = 1234", r"^\$3 = (1|true)$", r"^\$4 = (1|true)$"]),
    "gdb_watch": (DEMO, [], [
        "watch __timer", "continue", "bt 2", "continue", "monitor cycles", "kill"], [
        r"^Hardware watchpoint 1: __timer", r"^Old value = 0\nNew value = 100",
        r"in SysTick_Handler \(\) at .*timekeeping\.cpp", r"^#1  <signal handler called>",
        r"^Old value = 100\nNew value = 200", r"^cycles \d+, emulated time 2\d\d\.\d{6} ms"]),
    "gdb_load_reset": (DEMO, ["--semihosting"], [
        f"load {SEMIHOST}", "monitor reset", "continue"], [
        r"^Loading section \.text", r"^chip reset, halted at the reset entry 0x000000c2",
        r"\[Inferior 1 \(Remote target\) exited with code 07\]"]),
    # B is PIO1_4: bit 4 of GPIO port 1's PIN register; released, its pull-down holds it low.
    "gdb_monitor_press": (DEMO, [], [
        "break SysTick_Handler", "continue", "print (*(unsigned *)0xa0002104 >> 4) & 1",
        "monitor press Start 5", "monitor press B 50", "print (*(unsigned *)0xa0002104 >> 4) & 1",
        "continue", "print (*(unsigned *)0xa0002104 >> 4) & 1", "kill"], [
        r"^Breakpoint 1, .*SysTick_Handler", r"^\$1 = 0$", r"^usage: monitor press BUTTON MS",
        r"^\$2 = 1$", r"^Breakpoint 1, .*SysTick_Handler", r"^\$3 = 0$"]),
    # The IAP image writes the EEPROM before checkRefusals; a chip reset keeps it.
    "gdb_monitor_eeprom": (IAP_CHECK, ["--semihosting", "--eeprom", os.path.join(OUT, "chip.eeprom")], [
        "monitor eeprom", "break checkRefusals", "continue", "monitor eeprom", "monitor reset", "continue",
        "monitor eeprom clear", "monitor eeprom", "kill"], [
        r"^EEPROM erased: every byte 0xff$", r"^Breakpoint 1, .*checkRefusals",
        r"^0x0000: ff ff ff ff ff ff ff ff ff 11 03 0a 11 18 1f 26$", r"^0x0fb0: (ff ){15}5a$",
        r"^chip reset", r"^Breakpoint 1, .*checkRefusals", r"^EEPROM cleared: every byte 0xff$",
        r"^EEPROM erased: every byte 0xff$"]),
    "gdb_read_watch": (DEMO, [], ["rwatch __timer", "continue", "bt 1", "kill"], [
        r"^Hardware read watchpoint 1: __timer", r"^Value = 0$", r"^#0  .*uc_System::millis \(\)"]),
    # Without --semihosting a BKPT is a breakpoint of the program's own.
    "gdb_bkpt": (SEMIHOST, [], ["continue", "print/x $pc", "x/i $pc", "kill"], [
        r"^Program received signal SIGTRAP", r"^\$1 = 0xc6$", r"^=> 0xc6 <_start\+4>:\s+bkpt\s+0x00ab"]),
    "gdb_fault": (FAULT, [], ["continue", "bt", "print/x $pc", "kill"], [
        r"^Program received signal SIGSEGV", r"^0x000000ca in crash \(\)",
        r"^#0  0x000000ca in crash \(\)", r"^\$1 = 0xca"]),
}


def check_session():
    image, options, commands, expected = SESSIONS[CASE]
    output, emulator_output, code = gdb_session(image, commands, options)
    expect_in_order(output, expected)
    if CASE == "gdb_load_reset":
        expect_in_order(emulator_output, [r"^hello$"])
    if CASE == "gdb_monitor_eeprom":
        expect_in_order(emulator_output, [r"^erased EEPROM: writing$", r"^saved EEPROM: reading$"])


def check_interrupt():
    commands = [f"shell touch {os.path.join(OUT, 'continuing')}", "continue", "bt 1", "monitor cycles", "detach"]
    output, _, code = gdb_session(DEMO, commands, interrupt_after=0.5)
    expect_in_order(output, [r"^Program received signal SIGINT, Interrupt\.", r"^#0  ",
                             r"^cycles [1-9]\d+, emulated time", r"Remote target\) detached"])
    if code != 0:
        fail(f"console-emu exited with {code} after the detach")


def check_deterministic():
    """Two sessions of the same commands stop at the same cycle."""
    commands = ["break uc_Main::moveVimbles", "continue", "next", "continue", "monitor cycles", "kill"]
    first, second = (gdb_session(DEMO, commands)[0] for _ in range(2))
    cycles = [re.search(r"^cycles (\d+), ", output, re.M) for output in (first, second)]
    if not all(cycles) or cycles[0].group(1) != cycles[1].group(1):
        fail("the sessions differ", first + "\n----\n" + second)


def check_bad_port():
    port = free_port()
    emulator = start_emulator(DEMO, [], port)
    taken = subprocess.run([EMULATOR, DEMO, "--gdb", str(port)], capture_output=True, text=True, timeout=TIMEOUT)
    emulator.kill()
    emulator.wait()
    if taken.returncode != 2 or len(taken.stderr.splitlines()) != 1 or "cannot listen" not in taken.stderr:
        fail(f"a port in use gave exit {taken.returncode}", taken.stderr)


def check_debugger_gone():
    """Raw packets, a malformed and an oversized one among them, then the
    connection drops: the run ends cleanly."""
    port = free_port()
    emulator = start_emulator(DEMO, ["--json", "-"], port)
    with socket.create_connection(("127.0.0.1", port)) as link:
        for packet in [b"$?#3f", b"$m0,zz#00", b"$qUnknownThing#00", b"$" + b"M" * 20000 + b"#00",
                       b"$c#63"]:
            link.sendall(packet)
        time.sleep(0.3)
        replies = link.recv(1 << 16)
    try:
        out, err = emulator.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        emulator.kill()
        fail("the run did not end when the debugger went away")
    if emulator.returncode != 0 or b"$S05#b8" not in replies:
        fail(f"exit {emulator.returncode}, replies {replies[:200]!r}", err)
    if json.loads(out)["cycles"] == 0:
        fail("the program did not run after 'c'", out)


def callgrind_totals(profile):
    annotated = subprocess.run(["callgrind_annotate", profile], capture_output=True, text=True, check=True).stdout
    total = re.search(r"^([\d,]+) \(100\.0%\)\s+([\d,]+) \(100\.0%\)\s+PROGRAM TOTALS", annotated, re.M)
    if not total:
        fail("callgrind_annotate printed no totals", annotated)
    rows = re.findall(r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+[\d,]+ \(\s*[\d.]+%\)\s+\?\?\?:(.+)$", annotated, re.M)
    return int(total.group(1).replace(",", "")), rows, annotated


def check_profile():
    profile = os.path.join(OUT, "run.callgrind")
    summary = os.path.join(OUT, "run.json")
    run_emulator(DEMO, "--ms", "500", "--profile", profile, "--json", summary)
    with open(summary) as f:
        cycles = json.load(f)["cycles"]
    total, rows, annotated = callgrind_totals(profile)
    if total != cycles:
        fail(f"the profile's cycles {total} are not the run's {cycles}", annotated)
    if not rows or not rows[0][1].startswith("drawFieldRows"):
        fail("the row loop is not the hottest function", annotated)
    # A raw image has no symbols: its functions are named by their entry addresses.
    raw_profile = os.path.join(OUT, "raw.callgrind")
    run_emulator(DEMO.replace(".elf", ".bin"), "--ms", "500", "--profile", raw_profile)
    raw_total, raw_rows, raw_annotated = callgrind_totals(raw_profile)
    if raw_total != cycles or not all(re.fullmatch(r"0x[0-9a-f]{8}", name) for _, name in raw_rows):
        fail("the raw image's profile", raw_annotated)
    inclusive = subprocess.run(["callgrind_annotate", "--inclusive=yes", profile], capture_output=True, text=True,
                               check=True).stdout
    expect_in_order(inclusive, [r"^[\d,]+ \(100\.0%\)\s+[\d,]+ \(100\.0%\)\s+PROGRAM TOTALS",
                                r"^\s*[\d,]+ \(\s*[89]\d\.\d\d%\)\s+[\d,]+ \(\s*[\d.]+%\)\s+\?\?\?:main"])


def check_profile_through_breakpoints():
    """Halts at breakpoints count no instruction twice: the profile of a run
    through GDB is the plain run's."""
    plain, debugged = (os.path.join(OUT, f"{name}.callgrind") for name in ("plain", "debugged"))
    run_emulator(DEMO, "--ms", "300", "--profile", plain)
    commands = ["break uc_Main::moveVimbles", "continue", "continue", "continue", "delete", "detach"]
    output, _, code = gdb_session(DEMO, commands, ["--ms", "300", "--profile", debugged])
    expect_in_order(output, [r"^Breakpoint 1, uc_Main::moveVimbles"] * 3 + [r"Remote target\) detached"])
    if code != 0:
        fail(f"console-emu exited with {code} after the detach")
    totals = [re.search(r"^.*PROGRAM TOTALS$", callgrind_totals(p)[2], re.M).group(0) for p in (plain, debugged)]
    if open(plain).read() != open(debugged).read():
        fail("the profiles differ", "\n".join(totals))


def check_profile_window():
    folded = os.path.join(OUT, "window.folded")
    run_emulator(DEMO, "--ms", "400", "--profile", f"{folded}@200-300")
    stacks = open(folded).read().splitlines()
    total = sum(int(line.rsplit(" ", 1)[1]) for line in stacks)
    expected = cycles_at(300) - cycles_at(200)
    if total != expected:
        fail(f"the window's cycles {total} are not {expected}", "\n".join(stacks))
    expect_in_order("\n".join(stacks), [r"^ResetISR;main;.*drawFieldRows\(uc_FieldFrame const&\) \d+$"])
    if not any(";SysTick_Handler " in line for line in stacks):
        fail("the SysTick handler is not called from what it interrupts", "\n".join(stacks))


def check_trace():
    trace = os.path.join(OUT, "run.trace")
    # Around the first SysTick exception, some 100 ms after power-on: 96 000
    # cycles at 48 MHz, one to six per instruction.
    run_emulator(DEMO, "--ms", "103", "--trace", f"{trace}@100-102")
    text = open(trace).read()
    lines = text.splitlines()
    if not 16000 < len(lines) < 96000:
        fail(f"{len(lines)} lines for 2 ms", text[:2000])
    expect_in_order(text, [
        r"^\d+ exception 15 entry, handler at SysTick_Handler$",
        r"^\d+ 0x[0-9a-f]{8} SysTick_Handler ldr r2, \[pc, #\d+\] r2=1000[0-9a-f]{4}$",
        r"^\d+ 0x[0-9a-f]{8} SysTick_Handler\+0x2 ldr r3, \[r2\] r3=[0-9a-f]{8}$",
        r"^\d+ 0x[0-9a-f]{8} SysTick_Handler\+0x4 adds r3, #0x64 r3=[0-9a-f]{8}( xpsr=[0-9a-f]{8})?$",
        r"^\d+ 0x[0-9a-f]{8} SysTick_Handler\+0x8 bx lr( \w+=[0-9a-f]{8})+$",
        r"^\d+ exception return$"])
    cycles = [int(line.split()[0]) for line in lines]
    if cycles != sorted(cycles):
        fail("the cycles do not go up", text[:2000])


CHECKS = {"gdb_interrupt": check_interrupt, "gdb_deterministic": check_deterministic, "gdb_bad_port": check_bad_port,
          "gdb_debugger_gone": check_debugger_gone, "profile_callgrind": check_profile,
          "profile_through_breakpoints": check_profile_through_breakpoints,
          "profile_window_folded": check_profile_window, "trace_window": check_trace}
CHECKS.update({name: check_session for name in SESSIONS})

if __name__ == "__main__":
    CHECKS[CASE]()
    print(f"PASS {CASE}")
