#!/usr/bin/env python3
"""console-emu's debugging tools with the real programs that read them: GDB
sessions through gdb-multiarch in batch mode, profiles through
callgrind_annotate, and instruction traces.

usage: debug_tools_test.py CASE EMULATOR DEMO_ELF TEST_IMAGE_DIR DEBUG_IMAGE_DIR"""
import atexit
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

CASE, EMULATOR, DEMO, IMAGES, DEBUG_IMAGES = sys.argv[1:6]
SNAKE = os.path.join(os.path.dirname(DEMO), "snake.elf")
POLL = os.path.join(DEBUG_IMAGES, "poll.elf")
PRESSES = os.path.join(DEBUG_IMAGES, "presses.elf")
HANDLER_CALLS = os.path.join(DEBUG_IMAGES, "handler_calls.elf")
TAIL_CHAIN = os.path.join(DEBUG_IMAGES, "tail_chain.elf")
FORGOTTEN_MARK = os.path.join(os.path.dirname(DEMO), "tests", "forgotten_mark.elf")
DOUBLE_FREE = os.path.join(os.path.dirname(DEMO), "tests", "double_free.elf")
TIMEOUT = 60
ENDING = 10
OUT = tempfile.mkdtemp(prefix=f"debug-{CASE}-")
atexit.register(shutil.rmtree, OUT, ignore_errors=True)  # also when a check fails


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


def run_gdb(image, target, commands, interrupt_after=None):
    """GDB's output for one session on a server already listening."""
    args = ["gdb-multiarch", "-nx", "-q", "-batch", image, "-ex", target]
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
        return gdb.communicate(timeout=TIMEOUT)[0]
    finally:  # nothing left running when a step times out
        if gdb.poll() is None:
            gdb.kill()
            gdb.wait()


def end(emulator, stop=False):
    """The emulator's output and exit code, once it ends (stopped by a signal
    when the session leaves it serving). A run that GDB has killed or left
    ends at once: one still going after ENDING s (a session that failed on the
    way) is stopped then, rather than waited for."""
    try:
        if stop:
            emulator.terminate()
        try:
            out, err = emulator.communicate(timeout=ENDING)
        except subprocess.TimeoutExpired:
            emulator.terminate()
            out, err = emulator.communicate(timeout=TIMEOUT)
    finally:
        if emulator.poll() is None:
            emulator.kill()
            emulator.wait()
    return out + err, emulator.returncode


def gdb_session(image, commands, options=(), interrupt_after=None, extended=False):
    """GDB's output, the emulator's output and its exit code."""
    port = free_port()
    emulator = start_emulator(image, options, port)
    try:
        mode = "extended-remote" if extended else "remote"
        output = run_gdb(image, f"target {mode} :{port}", commands, interrupt_after)
    finally:
        emulator_output, code = end(emulator, stop=extended)
    return output, emulator_output, code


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
    # A button held by a --press and by `monitor press` at once is down until
    # the later of the two ends, whichever ends first. SysTick comes every 100 ms.
    "gdb_monitor_press_within_script_press": (DEMO, ["--press", "B@0-250"], [
        "break SysTick_Handler", "continue", "print (*(unsigned *)0xa0002104 >> 4) & 1", "monitor press B 50",
        "continue", "print (*(unsigned *)0xa0002104 >> 4) & 1", "monitor cycles",
        "continue", "print (*(unsigned *)0xa0002104 >> 4) & 1", "kill"], [
        r"^Breakpoint 1, .*SysTick_Handler", r"^\$1 = 1$", r"^Breakpoint 1, .*SysTick_Handler", r"^\$2 = 1$",
        r"^cycles \d+, emulated time 2\d\d\.\d{6} ms", r"^Breakpoint 1, .*SysTick_Handler", r"^\$3 = 0$"]),
    "gdb_script_press_within_monitor_press": (DEMO, ["--press", "B@0-150"], [
        "break SysTick_Handler", "continue", "monitor press B 150", "continue",
        "print (*(unsigned *)0xa0002104 >> 4) & 1", "monitor cycles",
        "continue", "print (*(unsigned *)0xa0002104 >> 4) & 1", "kill"], [
        r"^Breakpoint 1, .*SysTick_Handler", r"^Breakpoint 1, .*SysTick_Handler", r"^\$1 = 1$",
        r"^cycles \d+, emulated time 2\d\d\.\d{6} ms", r"^Breakpoint 1, .*SysTick_Handler", r"^\$2 = 0$"]),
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
    # An unaligned load: SIGBUS in GDB's own numbering.
    "gdb_unaligned": (FAULT, [], ["break crash", "continue", "set $r0 = 0x10000001", "continue", "kill"], [
        r"^Breakpoint 1, ", r"^Program received signal SIGBUS, Bus error\."]),
    # The images loaded over each other, each matching its file afterwards.
    "gdb_load_over_each_other": (DEMO, [], [
        f"file {SNAKE}", "load", "compare-sections", f"file {DEMO}", "load", "compare-sections",
        "monitor reset", "maintenance flush register-cache", "break uc_Main::moveVimbles", "continue", "kill"], [
        r"^Loading section \.text", r"^Transfer rate", r"^Section \.text, range 0x[0-9a-f]+ -- 0x[0-9a-f]+: matched\.",
        r"^Loading section \.text", r"^Section \.text, range .*: matched\.", r"^Breakpoint 1, uc_Main::moveVimbles"]),
    # The memory map as GDB reads it: the flash with its two sector sizes,
    # the RAMs, the boot ROM, and the device blocks uncached.
    "gdb_memory_map": (DEMO, [], ["info mem", "kill"], [
        r"^\d+\s+y\s+0x00000000 0x00018000 flash blocksize 0x1000 nocache",
        r"^\d+\s+y\s+0x00018000 0x00040000 flash blocksize 0x8000 nocache",
        r"^\d+\s+y\s+0x10000000 0x10008000 rw nocache",
        r"^\d+\s+y\s+0x1fff0000 0x1fff8000 ro nocache",
        r"^\d+\s+y\s+0x20000000 0x20000800 rw nocache",
        r"^\d+\s+y\s+0x20004000 0x20004800 rw nocache",
        r"^\d+\s+y\s+0x40000000 0x40080000 rw nocache",
        r"^\d+\s+y\s+0xa0000000 0xa0008000 rw nocache",
        r"^\d+\s+y\s+0xe000e000 0xe000f000 rw nocache"]),
    # The core's system control space: SysTick (CTRL, LOAD of 48 MHz / 10),
    # NVIC, the SCB's CPUID; a write; whole blocks across registers a block
    # does not have (SYSCON 0x40048018, GPIO 0xa000200c).
    "gdb_system_control": (DEMO, [], [
        "break SysTick_Handler", "continue", "x/2xw 0xe000e010", "x/xw 0xe000ed00", "x/xw 0xe000e100",
        "set *(unsigned *)0xe000e014 = 0x1234", "x/xw 0xe000e014", "x/8xw 0x40048010", "x/8xw 0xa0002000",
        "x/xw 0xe000e400", "kill"], [
        r"^Breakpoint 1, ", r"^0xe000e010:\s+0x0001000[57]\s+0x00493dff$", r"^0xe000ed00:\s+0x410cc601$",
        r"^0xe000e100:\s+0x[0-9a-f]{8}$", r"^0xe000e014:\s+0x00001234$",
        r"^0x40048010:(\s+0x[0-9a-f]{8}){4}\n0x40048020:(\s+0x[0-9a-f]{8}){4}$",
        r"^0xa0002000:(\s+0x[0-9a-f]{8}){4}\n0xa0002010:(\s+0x[0-9a-f]{8}){4}$", r"^0xe000e400:\s+0x[0-9a-f]{8}$"]),
    # Going back: to the previous breakpoint hit (the SysTick handler's
    # count one less), one instruction, to the oldest state kept; to where a
    # watched variable was written, and forward again to the same write.
    "gdb_reverse_breakpoints_watchpoints": (POLL, [], [
        "break tick", "continue", "continue", "print ticks", "reverse-continue", "print ticks", "reverse-stepi",
        "info symbol $pc", "reverse-continue", "delete", "watch rounds", "continue", "continue", "reverse-continue",
        "print rounds", "continue", "kill"], [
        r"^Breakpoint 1, tick \(\)", r"^Breakpoint 1, tick \(\)", r"^\$1 = 1$", r"^Breakpoint 1, tick \(\)",
        r"^\$2 = 0$", r"^tick \+ 2 in section \.text$", r"^No more reverse-execution history\.",
        r"^Old value = 0\nNew value = 1$", r"^Old value = 1\nNew value = 2$", r"^Old value = 2\nNew value = 1$",
        r"^26\s+rounds = rounds \+ 1;", r"^\$3 = 1$", r"^Old value = 1\nNew value = 2$"]),
    # The line-stepping commands backwards, which GDB builds on the two.
    "gdb_reverse_step_next_finish": (DEMO, [], [
        "break uc_Main::moveVimbles", "continue", "next", "next", "reverse-next", "reverse-step", "reverse-finish",
        "bt 1", "kill"], [
        r"^Breakpoint 1, uc_Main::moveVimbles", r"^10\s+inline T\* nullCheck", r"^27\s+uc_Array",
        r"^10\s+inline T\* nullCheck", r"^Breakpoint 1, uc_Main::moveVimbles", r"^65\s+moveVimbles\(\);",
        r"^#0  0x[0-9a-f]+ in uc_Main::update \(.*main_state\.cpp:65"]),
    # The forms of IDE launch configurations, and the registers after a reset.
    "gdb_monitor_forms": (DEMO, [], [
        "break uc_Main::moveVimbles", "continue", "monitor reset halt", "maintenance flush register-cache",
        "info symbol $pc", "monitor reset run", "shell sleep 0.3", "monitor halt", "maintenance flush register-cache",
        "print __timer > 0", "monitor maskisr", "monitor maskisr sometimes", "monitor reg pdruncfg",
        "monitor reg CT32B1.MR2", "set *(unsigned *)0x40018020 = 0xabc", "monitor reg CT32B1.MR2",
        "monitor reg GPIO_PORT.B0_0", "monitor reg TCR", "kill"], [
        r"^Breakpoint 1, ", r"^chip reset, halted at the reset entry 0x[0-9a-f]{8}$", r"^ResetISR in section \.text",
        r"^chip reset, running$", r"^halted at 0x[0-9a-f]{8}$", r"^\$1 = (1|true)$",
        r"^interrupt masking while stepping: auto$", r"^usage: monitor maskisr \[auto\|on\|off\]$",
        r"^SYSCON\.PDRUNCFG \(0x40048238\) = 0x0000[0-9a-f]{4}$", r"^CT32B1\.MR2 \(0x40018020\) = 0x00000000$",
        r"^CT32B1\.MR2 \(0x40018020\) = 0x00000abc$", r"^GPIO_PORT\.B0_0 \(0xa0000000\) = 0x0[01]$",
        r"^no register TCR \(give PERIPHERAL\.REGISTER"]),
    # `next` over a wait loop lets the SysTick handler run unseen by
    # default; with the masking off it stops inside it; with it on, an
    # interrupt pended by hand (ICSR PENDSTSET) is not taken during a step.
    "gdb_next_over_wait_loop": (POLL, [], [
        "break 25", "continue", "next", "print ticks >= seen + 3", "monitor maskisr on", "continue",
        "set $before = ticks", "set *(unsigned *)0xe000ed04 = 1 << 26", "stepi", "info symbol $pc", "print ticks == $before",
        "monitor maskisr off", "continue", "next", "bt 1", "kill"], [
        r"^Breakpoint 1, start \(\) at .*poll\.c:25", r"^26\s+rounds = rounds \+ 1;", r"^\$1 = 1$",
        r"^interrupt masking while stepping: on$", r"^Breakpoint 1, start", r"^start \+ \d+ in section \.text",
        r"^\$2 = 1$",
        r"^interrupt masking while stepping: off$", r"^Breakpoint 1, start", r"^#0  tick \(\) at .*poll\.c"]),
}


def check_session():
    image, options, commands, expected = SESSIONS[CASE]
    output, emulator_output, code = gdb_session(image, commands, options)
    expect_in_order(output, expected)
    if CASE == "gdb_load_reset":
        expect_in_order(emulator_output, [r"^hello$"])
    if CASE == "gdb_monitor_eeprom":
        expect_in_order(emulator_output, [r"^erased EEPROM: writing$", r"^saved EEPROM: reading$"])


def cycles_shown(output):
    return [int(c) for c in re.findall(r"^cycles (\d+), emulated time", output, re.M)]


def check_interrupt_and_reattach():
    """Ctrl-C, detach (the program runs on), a second GDB attaches (the chip
    halts where the program has got to) and kills it."""
    port = free_port()
    emulator = start_emulator(DEMO, [], port)
    try:
        commands = [f"shell touch {os.path.join(OUT, 'continuing')}", "continue", "bt 1", "monitor cycles",
                    "detach"]
        first = run_gdb(DEMO, f"target remote :{port}", commands, interrupt_after=0.5)
        expect_in_order(first, [r"^Program received signal SIGINT, Interrupt\.", r"^#0  ",
                                r"^cycles [1-9]\d+, emulated time", r"Remote target\) detached"])
        time.sleep(0.2)
        second = run_gdb(DEMO, f"target remote :{port}", ["monitor cycles", "bt 1", "kill"])
        expect_in_order(second, [r"^cycles [1-9]\d+, emulated time", r"^#0  "])
    finally:
        output, code = end(emulator)
    before, after = cycles_shown(first)[0], cycles_shown(second)[0]
    if not after > before:
        fail(f"the program did not run on after the detach: {before} then {after} cycles", first + second)
    if code != 0:
        fail(f"console-emu exited with {code} after the kill", output)


def check_extended_remote():
    """`target extended-remote`: `run` restarts the chip (the program's
    start-up zeroes its clock again), `disconnect` leaves it running, and a
    second GDB that tries to connect meanwhile is refused."""
    port = free_port()
    emulator = start_emulator(DEMO, [], port)
    try:
        output = run_gdb(DEMO, f"target extended-remote :{port}", [
            "break uc_Main::moveVimbles", "run", "continue 30", "print __timer > 0", "run", "print __timer",
            f"shell gdb-multiarch -nx -q -batch -ex 'target remote :{port}'", "monitor cycles", "disconnect"])
        expect_in_order(output, [
            r"^Breakpoint 1, uc_Main::moveVimbles", r"^Breakpoint 1, uc_Main::moveVimbles", r"^\$1 = (1|true)$",
            r"^Breakpoint 1, uc_Main::moveVimbles", r"^\$2 = 0$",
            r"E\.console-emu: another debugger is connected", r"^cycles \d+, emulated time"])
        time.sleep(0.2)
        again = run_gdb(DEMO, f"target extended-remote :{port}", ["monitor cycles"])
    finally:
        end(emulator, stop=True)
    if not cycles_shown(again)[0] > cycles_shown(output)[0]:
        fail("the program did not run on after the disconnect", output + again)


def check_memory_edges():
    """Raw packets: a write that runs past the end of a memory writes
    nothing; a flash erase takes whole sectors (4 KiB below 0x18000, 32 KiB
    above); 64 KiB of flash dumped
    through GDB match the image, and 32 KiB restored into RAM read back."""
    port = free_port()
    emulator = start_emulator(DEMO, [], port)
    try:
        with socket.create_connection(("127.0.0.1", port)) as link:
            cases = [(b"m3fffc,4", None), (b"M3fffe,4:11223344", b"E01"), (b"m3fffc,4", "same"),
                     (b"m10007ffc,4", None), (b"M10007ffe,4:11223344", b"E01"), (b"m10007ffc,4", "same"),
                     (b"m0,4", None), (b"m17ffc,4", None), (b"m18000,4", None),
                     (b"vFlashErase:17000,1", b"OK"), (b"m17000,4", b"ffffffff"), (b"m17ffc,4", b"ffffffff"),
                     (b"m18000,4", "same"), (b"m0,4", "same"), (b"vFlashErase:3ffff,2", b"E01"),
                     (b"M2fffc,4:11223344", b"OK"), (b"M37ffc,4:55667788", b"OK"), (b"M38000,4:99aabbcc", b"OK"),
                     (b"vFlashErase:30004,4", b"OK"), (b"m37ffc,4", b"ffffffff"), (b"m2fffc,4", b"11223344"),
                     (b"m38000,4", b"99aabbcc")]
            seen = {}
            for sent, expected in cases:
                reply = exchange(link, sent)
                if expected == "same" and reply != seen[sent]:
                    fail(f"{sent!r} read {reply!r}, {seen[sent]!r} before")
                if isinstance(expected, bytes) and reply != expected:
                    fail(f"{sent!r} got {reply!r}, not {expected!r}")
                seen.setdefault(sent, reply)
            if seen[b"m18000,4"] == b"ffffffff":
                fail("the image has nothing at 0x18000 to show a sector kept")
            link.sendall(packet(b"D"))
        time.sleep(0.2)
        pattern = os.path.join(OUT, "pattern.bin")
        with open(pattern, "wb") as f:
            f.write(bytes(i * 7 & 0xFF for i in range(0x8000)))
        flash, ram = (os.path.join(OUT, name) for name in ("flash.bin", "ram.bin"))
        output = run_gdb(DEMO, f"target remote :{port}", [
            "monitor reset halt", f"dump binary memory {flash} 0 0x10000",
            f"restore {pattern} binary 0x10000000", f"dump binary memory {ram} 0x10000000 0x10008000", "kill"])
    finally:
        end(emulator, stop=True)
    image = open(DEMO.replace(".elf", ".bin"), "rb").read()[:0x10000]
    dumped = open(flash, "rb").read() if os.path.exists(flash) else b""
    if dumped != image + b"\xff" * (0x10000 - len(image)) or open(ram, "rb").read() != open(pattern, "rb").read():
        fail("the dump or the restore differs", output)


def check_range_step():
    """A range step runs while the pc stays in [from, to) and stops at
    exactly pc == to: in the wait loop of the poll image (0x13e ldr, 0x140
    adds, 0x142 ldr, 0x144 ldr, 0x146 cmp, 0x148 bhi)."""
    port = free_port()
    emulator = start_emulator(POLL, [], port)
    try:
        with socket.create_connection(("127.0.0.1", port)) as link:
            for sent, expected in [(b"Z0,13e,2", b"OK"), (b"c", b"S05"), (b"z0,13e,2", b"OK"), (b"pf", b"3e010000"),
                                   (b"vCont;r13e,146:1", b"S05"), (b"pf", b"46010000"),
                                   (b"vCont;r146,148:1", b"S05"), (b"pf", b"48010000")]:
                reply = exchange(link, sent)
                if reply != expected:
                    fail(f"{sent!r} got {reply!r}, not {expected!r}")
            link.sendall(packet(b"k"))
    finally:
        end(emulator, stop=True)


def check_code_read_protection():
    """An image whose word at 0x2FC shuts off debug access: GDB is refused
    and the program runs on as on the chip."""
    image = bytearray(open(POLL.replace(".elf", ".bin"), "rb").read()).ljust(0x300, b"\xff")
    image[0x2FC:0x300] = (0x87654321).to_bytes(4, "little")
    protected = os.path.join(OUT, "protected.bin")
    open(protected, "wb").write(image)
    port = free_port()
    emulator = start_emulator(protected, [], port)
    try:
        output = run_gdb(POLL, f"target remote :{port}", [])
        running = emulator.poll() is None
    finally:
        end(emulator, stop=True)
    expect_in_order(output, [r"E\.console-emu: the image's CRP2 at 0x2FC shuts off debug access"])
    if not running:
        fail(f"the protected program did not run on (exit {emulator.returncode})", output)
    # Nothing waits for a debugger: the run ends at --ms by itself.
    out, code = end(start_emulator(protected, ["--ms", "300", "--json", "-"], free_port()))
    if code != 0 or json.loads(out[:out.rindex("}") + 1])["emulated_ms"] < 300:
        fail(f"the protected program waited for a debugger (exit {code})", out)


def check_deterministic():
    """Two sessions of the same commands stop at the same cycle."""
    commands = ["break uc_Main::moveVimbles", "continue", "next", "continue", "monitor cycles", "kill"]
    first, second = (gdb_session(DEMO, commands)[0] for _ in range(2))
    cycles = [re.search(r"^cycles (\d+), ", output, re.M) for output in (first, second)]
    if not all(cycles) or cycles[0].group(1) != cycles[1].group(1):
        fail("the sessions differ", first + "\n----\n" + second)


# The presses image's counters, the registers and the Flash pin's level,
# then the cycle counter: one labelled state.
PRESS_STATE = ('printf "state {} polls=%u presses=%u held=%u pin=%u pc=%x sp=%x lr=%x r0=%x r1=%x r2=%x r3=%x '
               'xpsr=%x\\n", polls, presses, heldPolls, *(unsigned char *)0xa0000001, $pc, $sp, $lr, $r0, $r1, $r2, '
               '$r3, $xpsr')
# Reset holds the chip in reset from 3 to 4 ms; the program then starts again.
PRESS_OPTIONS = ["--press", "Flash@1-2", "--press", "Reset@3-4", "--press", "Flash@6-7"]


# The poll image's counters and the registers.
POLL_STATE = ('printf "state {} ticks=%u rounds=%u pc=%x sp=%x lr=%x r0=%x r1=%x r2=%x r3=%x xpsr=%x\\n", ticks, rounds, '
              '$pc, $sp, $lr, $r0, $r1, $r2, $r3, $xpsr')


def labelled_states(output):
    """{label: (the state's line, its cycles, its emulated time)} of the
    lines of PRESS_STATE or POLL_STATE, each followed by `monitor cycles`."""
    states = {}
    for label, state, cycles, ms in re.findall(r"^state (\w+) (.*)\ncycles (\d+), emulated time (\S+) ms$",
                                               output, re.M):
        if label in states:
            fail(f"the state {label} twice", output)
        states[label] = (state, int(cycles), ms)
    return states


def check_reverse_over_presses():
    """Going back over presses of a button and forward again shows the
    states of the first run, cycle for cycle: two scripted presses, a
    debugger's press that holds the button past the first's end (its
    release, a debugger's edge, comes while Reset holds the chip, when only
    time goes on) and the chip held in reset in between; back to
    the first press with reverse-continue, over its edge with reverse-stepi
    (the breakpoint off, where it would stop the steps), to the start, and
    forward again."""
    def state(label):
        return [PRESS_STATE.format(label), "monitor cycles"]
    commands = ["break pressed", "continue", *state("first1"), "monitor press Flash 2", "stepi 3",
                *state("stepped"), "continue", *state("first2"),
                "reverse-continue", *state("back1"), "stepi 3", *state("stepped_again"),
                "disable 1", "reverse-stepi 40", *state("before_edge"), "stepi 40", *state("stepped_forward"), "enable 1",
                "reverse-continue", "reverse-continue", *state("start"),
                "continue", *state("again1"), "continue", *state("again2"), "kill"]
    output, _, _ = gdb_session(PRESSES, commands, ["--ms", "30", *PRESS_OPTIONS])
    expect_in_order(output, [r"^Breakpoint 1, pressed \(\)"] * 3 + [r"^No more reverse-execution history\."] +
                    [r"^Breakpoint 1, pressed \(\)"] * 2)
    states = labelled_states(output)
    same = [("first1", "back1"), ("first1", "again1"), ("first2", "again2"), ("stepped", "stepped_again"),
            ("stepped", "stepped_forward")]
    for first, later in same:
        if first not in states or states.get(later) != states[first]:
            fail(f"{later} is not {first}: {states.get(later)} after {states.get(first)}", output)
    first1, first2, before = (states[label][0] for label in ("first1", "first2", "before_edge"))
    if "pin=0" not in first1 or "pin=1" not in before or "presses=1 " not in first2:
        fail("reverse-stepi did not go back over the press's edge", output)
    if not states["start"][1] < states["before_edge"][1] < states["first1"][1]:
        fail("the states are not in time order", output)


def check_reverse_over_masked_steps():
    """Steps with interrupts masked (`monitor maskisr on`) keep the SysTick
    exception pending; going back over them and forward again masks them
    where the steps did, so the states are the first run's, and the
    exception taken once the program runs is taken at the same cycle."""
    def state(label):
        return [POLL_STATE.format(label), "monitor cycles"]
    commands = ["monitor maskisr on", "stepi 900", *state("stepped"), "reverse-stepi 400", *state("back"),
                "stepi 400", *state("stepped_again"), "monitor maskisr auto", "break tick", "continue",
                *state("entered"), "reverse-continue", "continue", *state("entered_again"), "kill"]
    output, _, _ = gdb_session(POLL, commands)
    expect_in_order(output, [r"^interrupt masking while stepping: on$", r"^Breakpoint 1, tick \(\)",
                             r"^No more reverse-execution history\.", r"^Breakpoint 1, tick \(\)"])
    states = labelled_states(output)
    for first, later in [("stepped", "stepped_again"), ("entered", "entered_again")]:
        if first not in states or states.get(later) != states[first]:
            fail(f"{later} is not {first}: {states.get(later)} after {states.get(first)}", output)
    # SysTick wraps every 1000 cycles: the steps went past wraps unseen.
    if not ("ticks=0 " in states["stepped"][0] and "ticks=0 " in states["back"][0] and
            1000 < states["back"][1] < states["stepped"][1]):
        fail("the steps did not hold the exception off", output)


def check_tools_through_going_back():
    """The profiler and the trace see each instruction of the run once:
    going back and executing again, forward to where the run had got,
    leaves them as in the run without a debugger."""
    outputs = {name: (os.path.join(OUT, f"{name}.callgrind"), os.path.join(OUT, f"{name}.trace"))
               for name in ("plain", "debugged")}
    options = {name: ["--ms", "10", *PRESS_OPTIONS, "--profile", profile, "--trace", f"{trace}@0-8"]
               for name, (profile, trace) in outputs.items()}
    run_emulator(PRESSES, *options["plain"])
    commands = ["break pressed", "continue", "continue", "reverse-continue", "reverse-stepi 40", "continue",
                "continue", "delete", "detach"]
    output, _, code = gdb_session(PRESSES, commands, options["debugged"])
    expect_in_order(output, [r"^Breakpoint 1, pressed \(\)"] * 5 + [r"Remote target\) detached"])
    if code != 0:
        fail(f"console-emu exited with {code} after the detach", output)
    for plain, debugged in zip(*outputs.values()):
        if open(plain).read() != open(debugged).read():
            fail(f"{os.path.basename(debugged)} differs from the run without a debugger", output)


def check_bad_port():
    port = free_port()
    emulator = start_emulator(DEMO, [], port)
    taken = subprocess.run([EMULATOR, DEMO, "--gdb", str(port)], capture_output=True, text=True, timeout=TIMEOUT)
    emulator.kill()
    emulator.wait()
    if taken.returncode != 2 or len(taken.stderr.splitlines()) != 1 or "cannot listen" not in taken.stderr:
        fail(f"a port in use gave exit {taken.returncode}", taken.stderr)


def packet(payload):
    return b"$" + payload + b"#" + b"%02x" % (sum(payload) & 0xFF)


def exchange(link, payload):
    """Sends one packet (acknowledgements on) and returns its reply's payload."""
    link.sendall(packet(payload))
    data = b""
    while not re.search(rb"\$([^#]*)#[0-9a-f]{2}", data):
        chunk = link.recv(1 << 16)
        if not chunk:
            fail(f"the connection closed after {payload[:40]!r}", data.decode(errors="replace"))
        data += chunk
    return re.search(rb"\$([^#]*)#[0-9a-f]{2}", data).group(1)


def check_debugger_gone():
    """A port probe that sends nothing, then raw packets (a malformed and an
    oversized one among them) and a connection that drops while the program
    runs: it runs on, and a debugger attaches again, while a second one is
    refused."""
    port = free_port()
    emulator = start_emulator(DEMO, ["--json", "-"], port)
    try:
        socket.create_connection(("127.0.0.1", port)).close()
        with socket.create_connection(("127.0.0.1", port)) as link:
            for sent in [b"$?#3f", b"$m0,zz#00", b"$qUnknownThing#00", b"$" + b"M" * 20000 + b"#00", b"$c#63"]:
                link.sendall(sent)
            time.sleep(0.3)
            replies = link.recv(1 << 16)
        if b"$S05#b8" not in replies:
            fail(f"replies {replies[:200]!r}")
        time.sleep(0.2)
        with socket.create_connection(("127.0.0.1", port)) as link:
            if exchange(link, b"?") != b"S05":
                fail("the second debugger was not told the chip halted")
            with socket.create_connection(("127.0.0.1", port)) as other:
                refusal = exchange(other, b"?")
            if refusal != b"E.console-emu: another debugger is connected":
                fail(f"a third client got {refusal!r}")
            cycles = bytes.fromhex(exchange(link, b"qRcmd," + b"cycles".hex().encode()).decode()).decode()
            link.sendall(packet(b"k"))
        output, code = end(emulator)
    finally:
        end(emulator, stop=True)
    if code != 0:
        fail(f"exit {code}", output)
    ran = json.loads(output[:output.rindex("}") + 1])["cycles"]
    if ran == 0 or not cycles.startswith("cycles "):
        fail(f"the program did not run after 'c' ({ran} cycles, {cycles!r})", output)


def callgrind_totals(profile):
    annotated = subprocess.run(["callgrind_annotate", profile], capture_output=True, text=True, check=True).stdout
    total = re.search(r"^([\d,]+) \(100\.0%\)\s+([\d,]+) \(100\.0%\)\s+PROGRAM TOTALS", annotated, re.M)
    if not total:
        fail("callgrind_annotate printed no totals", annotated)
    rows = re.findall(r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+[\d,]+ \(\s*[\d.]+%\)\s+[^\s:]+:(.+)$", annotated, re.M)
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
                                r"^\s*[\d,]+ \(\s*[89]\d\.\d\d%\)\s+[\d,]+ \(\s*[\d.]+%\)\s+\S*main\.cpp:main$"])
    # The source, line by line, from the DWARF line table.
    annotated = subprocess.run(["callgrind_annotate", "--auto=yes", profile], capture_output=True, text=True,
                               check=True).stdout
    expect_in_order(annotated, [r"^-- Auto-annotated source: \S*field_rows\.cpp$",
                                r"^\s*[\d,]+ \(\s*[\d.]+%\)\s+[\d,]+ \(\s*[\d.]+%\)\s+.*void drawFieldRows\("])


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


def callgrind_instructions(profile):
    """Self costs per instruction address: {address: (cycles, instructions)}."""
    costs, after_calls = {}, False
    for line in open(profile):
        fields = line.split()
        if line.startswith("calls="):
            after_calls = True  # the next line is the call's inclusive cost
        elif re.fullmatch(r"0x[0-9a-f]+ \d+ \d+ \d+", line.strip()):
            if not after_calls:
                address = int(fields[0], 16)
                cycles, instructions = costs.get(address, (0, 0))
                costs[address] = (cycles + int(fields[2]), instructions + int(fields[3]))
            after_calls = False
    return costs


def check_profile_against_trace():
    """Each instruction's cycles in the profile are those the trace shows it
    taking: the cycles of an exception entry go to the handler's first
    instruction, not to the interrupted one, and the unstacking to the
    returning instruction."""
    trace, profile = os.path.join(OUT, "poll.trace"), os.path.join(OUT, "poll.callgrind")
    summary = json.loads(run_emulator(POLL, "--ms", "1", "--trace", f"{trace}@0-1", "--profile", profile,
                                      "--json", "-").stdout)
    events = []  # (cycle, address), the address None for an exception entry and for the end
    for line in open(trace):
        fields = line.split()
        if fields[1].startswith("0x"):
            events.append((int(fields[0]), int(fields[1], 16)))
        elif fields[1] == "exception" and fields[3] == "entry,":
            events.append((int(fields[0]), None))
    events.append((summary["cycles"], None))
    expected = {}
    for (cycle, address), (next_cycle, next_address) in zip(events, events[1:]):
        # An entry's cycles belong to the handler's first instruction, which follows it.
        charged = address if address is not None else next_address
        cycles, instructions = expected.get(charged, (0, 0))
        expected[charged] = (cycles + next_cycle - cycle, instructions + (address is not None))
    measured = callgrind_instructions(profile)
    differing = {a: (expected.get(a), measured.get(a)) for a in set(expected) | set(measured)
                 if expected.get(a) != measured.get(a)}
    if differing:
        fail("per instruction, trace and profile differ (address: trace, profile)",
             "\n".join(f"{a:#x}: {t} {p}" for a, (t, p) in sorted(differing.items())))
    cycles, entries = measured[0x100]  # tick's first instruction
    if entries == 0 or cycles < 15 * entries:
        fail(f"the handler's first instruction took {cycles} cycles for {entries} entries")
    # The call stack's view: the handler's frame holds its instructions'
    # cycles, the unstacking included, and the interrupted function keeps its own.
    folded = os.path.join(OUT, "poll.folded")
    run_emulator(POLL, "--ms", "1", "--profile", folded)
    stacks = dict(line.rsplit(" ", 1) for line in open(folded).read().splitlines())
    in_tick = sum(c for a, (c, _) in expected.items() if 0x100 <= a < 0x110 + 4)
    if int(stacks.get("start;tick", 0)) != in_tick or int(stacks.get("start", 0)) != summary["cycles"] - in_tick:
        fail(f"the handler's {in_tick} cycles are not its frame's", open(folded).read())


def traced_cycles_by_context(trace, end):
    """The cycles of an instruction trace per (interrupted function, function):
    the interrupted function is the one of the instruction before the
    exception entry, None outside a handler; an entry's cycles go to the
    handler, the unstacking to the instruction that returns. Also the
    addresses where jumps (MOV PC) inside a handler landed, and the return
    addresses BL wrote."""
    cycles, landings, return_addresses = {}, set(), set()
    interrupted, function, charged, since, jumped = None, None, None, None, False
    for line in open(trace):
        fields = line.split()
        cycle = int(fields[0])
        if fields[1] == "exception" and fields[2] == "return,":
            interrupted = None  # the unstacking stays with the returning instruction
            continue
        if charged:
            cycles[charged] = cycles.get(charged, 0) + cycle - since
        if fields[1] == "exception":
            interrupted, function = function, re.search(r"handler at (\S+),", line).group(1)
        else:
            function = fields[2].split("+")[0]
            if jumped:
                landings.add(int(fields[1], 16))
            jumped = interrupted is not None and fields[3:5] == ["mov", "pc,"]
            if fields[3] == "bl":
                return_addresses.add(int(re.search(r"lr=([0-9a-f]{8})", line).group(1), 16) & ~1)
        charged, since = (interrupted, function), cycle
    cycles[charged] = cycles.get(charged, 0) + end - since
    return cycles, landings, return_addresses


def check_profile_returns_in_handler():
    """The SysTick handler calls outer, which calls inner, as the main loop
    does, and mostly interrupts inner: returns inside the handler to the
    address the interrupted inner returns to (inner's return, and a jump
    table's MOV PC there, which the profiler takes for a return) unwind the
    handler's frames only. Every stack is one the program can have, and the
    cycles of each function, in the handler under each function it
    interrupted and outside, are those of the trace."""
    trace, folded = os.path.join(OUT, "calls.trace"), os.path.join(OUT, "calls.folded")
    summary = json.loads(run_emulator(HANDLER_CALLS, "--ms", "10", "--trace", f"{trace}@0-10", "--profile", folded,
                                      "--json", "-").stdout)
    expected, landings, return_addresses = traced_cycles_by_context(trace, summary["cycles"])
    if ("inner", "inner") not in expected or not landings & return_addresses:
        fail("the handler never ran inner over the interrupted inner, or its jump never landed on a return address",
             f"{sorted(expected, key=str)}\nlanded at {sorted(map(hex, landings))},"
             f" return addresses {sorted(map(hex, return_addresses))}")
    text = open(folded).read()
    stacks = [line.rsplit(" ", 1) for line in text.splitlines()]
    possible = r"start(;outer(;inner)?)?(;tick(;outer(;inner)?)?)?"
    impossible = [stack for stack, _ in stacks if not re.fullmatch(possible, stack)]
    if impossible:
        fail(f"stacks the program cannot have: {impossible}", text)
    measured = {}
    for stack, cycles in stacks:
        frames = stack.split(";")
        key = (frames[frames.index("tick") - 1] if "tick" in frames else None, frames[-1])
        measured[key] = measured.get(key, 0) + int(cycles)
    if measured != expected:
        fail("cycles per (interrupted function, function): trace and profile differ",
             "\n".join(f"{key}: {expected.get(key)} {measured.get(key)}"
                       for key in sorted(set(expected) | set(measured), key=str)))


def check_coverage():
    """Line coverage of a run as an lcov tracefile: each line with code and
    how often it ran, which genhtml turns into pages."""
    info = os.path.join(OUT, "poll.info")
    run_emulator(POLL, "--ms", "1", "--coverage", info)
    records = open(info).read()
    expect_in_order(records, [r"^TN:\nSF:\S+/poll\.c$", r"^DA:11,[1-9]\d*$", r"^DA:12,0$", r"^DA:13,0$",
                              r"^DA:25,[1-9]\d*$", r"^DA:26,[1-9]\d*$", r"^LF:11\nLH:9\nend_of_record$"])
    # The handler's line ran once per SysTick exception of the run.
    trace = os.path.join(OUT, "poll.trace")
    run_emulator(POLL, "--ms", "1", "--trace", f"{trace}@0-1")
    entries = open(trace).read().count(" exception 15 entry,")
    if f"DA:11,{entries}\n" not in records:
        fail(f"the handler's line did not run {entries} times", records)
    html = os.path.join(OUT, "html")
    generated = subprocess.run(["genhtml", "-q", "-o", html, info], capture_output=True, text=True, timeout=TIMEOUT)
    if generated.returncode != 0 or not os.path.exists(os.path.join(html, "index.html")):
        fail("genhtml did not read the tracefile", generated.stdout + generated.stderr)
    demo = os.path.join(OUT, "demo.info")
    run_emulator(DEMO, "--ms", "300", "--coverage", demo)
    expect_in_order(open(demo).read(), [r"^SF:\S+/firmware/demo/field_rows\.cpp\n(DA:\d+,\d+\n)+LF:\d+\nLH:[1-9]"])


def check_memory_use_after_free():
    """A class that forgets a field in __mark__: the collector frees the
    string the field holds and the program reads it; the checker stops
    there like a fault, with where the block was allocated and freed."""
    result = subprocess.run([EMULATOR, FORGOTTEN_MARK, "--semihosting", "--ms", "2000", "--check-memory"],
                            capture_output=True, text=True, timeout=TIMEOUT)
    if result.returncode != 3:
        fail(f"exit {result.returncode}", result.stdout + result.stderr)
    expect_in_order(result.stderr, [
        r"^console-emu: memory check \(the allocator followed by its symbols\): load of 4 bytes at 0x[0-9a-f]{8},"
        r" in a freed block$",
        r"^  at 0x[0-9a-f]{8} main\+0x[0-9a-f]+$", r"^      called from 0x[0-9a-f]{8} ResetISR",
        r"^  the block: 0x[0-9a-f]{8}, 12 bytes$", r"^  allocated at 0x[0-9a-f]{8} malloc",
        r"^      called from 0x[0-9a-f]{8} \(anonymous namespace\)::fill\(\)",
        r"^  freed at 0x[0-9a-f]{8} up_core::up_lang::uc_String::~uc_String\(\)",
        r"^      called from 0x[0-9a-f]{8} up_core::up_lang::uc_Object::__gc__\(\)"])
    if "all checks passed" in result.stdout:
        fail("the run went on after the read", result.stdout)


def check_memory_bad_frees():
    """A block freed twice, and with Up held a pointer into static data
    freed: the checker stops at the bad free, naming the free's caller, and
    for the block where it was allocated and first freed."""
    line = r"^console-emu: memory check \(the allocator followed by its symbols\): "
    called_from_main = [r"^  at 0x[0-9a-f]{8} free\+0x[0-9a-f]+$", r"^      called from 0x[0-9a-f]{8} main\+"]
    cases = {
        "double free": ([], [line + r"double free of 0x[0-9a-f]{8}$", *called_from_main,
                             r"^  the block: 0x[0-9a-f]{8}, 24 bytes$", r"^  allocated at 0x[0-9a-f]{8} malloc",
                             r"^      called from 0x[0-9a-f]{8} main\+", r"^  freed at 0x[0-9a-f]{8} free\+",
                             r"^      called from 0x[0-9a-f]{8} main\+"]),
        "foreign free": (["--press", "Up@0-100"],
                         [line + r"free of 0x[0-9a-f]{8}, which the allocator never handed out$",
                          *called_from_main]),
    }
    for case, (extra, patterns) in cases.items():
        result = subprocess.run([EMULATOR, DOUBLE_FREE, "--semihosting", "--ms", "500", "--check-memory", *extra],
                                capture_output=True, text=True, timeout=TIMEOUT)
        if result.returncode != 3 or result.stderr.count("memory check") != 1:
            fail(f"{case}: exit {result.returncode}, not one report and 3", result.stdout + result.stderr)
        expect_in_order(result.stderr, patterns)


def check_memory_correct_programs():
    """The demo and the snake, which use the heap correctly: no report, and
    the run is the one without the checker, cycle for cycle."""
    for image in (DEMO, SNAKE):
        plain, checked = (subprocess.run([EMULATOR, image, "--ms", "1500", "--json", "-", *extra], capture_output=True,
                                         text=True, timeout=TIMEOUT) for extra in ([], ["--check-memory"]))
        if checked.returncode != 0 or checked.stderr or checked.stdout != plain.stdout:
            fail(f"{os.path.basename(image)} under the checker: exit {checked.returncode}",
                 checked.stderr + checked.stdout + "\n--- without ---\n" + plain.stdout)
    raw = subprocess.run([EMULATOR, POLL, "--check-memory"], capture_output=True, text=True, timeout=TIMEOUT)
    if raw.returncode != 2 or len(raw.stderr.splitlines()) != 1 or "_malloc_r" not in raw.stderr:
        fail(f"an image without the allocator: exit {raw.returncode}", raw.stderr)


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
        r"^\d+ exception 15 entry, handler at SysTick_Handler, stacked r0=[0-9a-f]{8} .* xpsr=[0-9a-f]{8} at 10007[0-9a-f]{3};"
        r" sp=10007[0-9a-f]{3} lr=fffffff9 xpsr=[0-9a-f]{7}f$",
        r"^\d+ 0x[0-9a-f]{8} SysTick_Handler ldr r2, \[pc, #\d+\] r2=(?P<timer>1000[0-9a-f]{4}) load32 [0-9a-f]{8}=1000[0-9a-f]{4}$",
        r"^\d+ 0x[0-9a-f]{8} SysTick_Handler\+0x2 ldr r3, \[r2\] r3=00000000 load32 1000[0-9a-f]{4}=00000000$",
        r"^\d+ 0x[0-9a-f]{8} SysTick_Handler\+0x6 str r3, \[r2\] store32 1000[0-9a-f]{4}=00000064$",
        r"^\d+ 0x[0-9a-f]{8} SysTick_Handler\+0x8 bx lr$",
        r"^\d+ exception return, unstacked r0=.* pc=[0-9a-f]{8} xpsr=[0-9a-f]{8} from 10007[0-9a-f]{3};.* sp=10007[0-9a-f]{3}",
        # C++ names demangled
        r"^\d+ 0x[0-9a-f]{8} drawFieldRows\(uc_FieldFrame const&\)\+0x[0-9a-f]+ "])
    cycles = [int(line.split()[0]) for line in lines]
    if cycles != sorted(cycles):
        fail("the cycles do not go up", text[:2000])


def check_trace_exception_frames():
    """The first SysTick exception of the wait loop, exactly: the interrupted
    instruction's registers come from the frame, the entry and the return
    carry the registers they stack and unstack, a flag-changing instruction
    shows xpsr, and each load and store its address, size and value."""
    trace = os.path.join(OUT, "poll.trace")
    run_emulator(POLL, "--ms", "1", "--trace", f"{trace}@0-1")
    text = open(trace).read()
    expect_in_order(text, [
        r"^\d+ 0x0000013e start\+0x20 ldr r3, \[r7, #4\] load32 10007ff4=00000000\n"
        r"\d+ exception 15 entry, handler at tick, stacked r0=00000000 r1=00000000 r2=00000003 r3=00000000"
        r" r12=00000000 lr=ffffffff pc=00000140 xpsr=21000000 at 10007fd0; sp=10007fd0 lr=fffffff9 xpsr=2100000f$",
        r"^\d+ 0x00000100 tick push \{r7, lr\} sp=10007fc8 store32 10007fc8=10007ff0 store32 10007fcc=fffffff9$",
        r"^\d+ 0x00000106 tick\+0x6 ldr r3, \[r3\] r3=00000000 load32 10000000=00000000$",
        r"^\d+ 0x00000108 tick\+0x8 adds r2, r3, #1 r2=00000001 xpsr=0100000f$",
        r"^\d+ 0x0000010c tick\+0xc str r2, \[r3\] store32 10000000=00000001$",
        r"^\d+ 0x00000112 tick\+0x12 pop \{r7, pc\} r7=10007ff0 sp=10007fd0 load32 10007fc8=10007ff0"
        r" load32 10007fcc=fffffff9$",
        r"^\d+ exception return, unstacked r0=00000000 r1=00000000 r2=00000003 r3=00000000 r12=00000000"
        r" lr=ffffffff pc=00000140 xpsr=21000000 from 10007fd0; r2=00000003 r3=00000000 sp=10007ff0 lr=ffffffff"
        r" xpsr=21000000$",
        r"^\d+ 0x00000140 start\+0x22 adds r2, r3, #3 xpsr=01000000$"])


def check_trace_tail_chain():
    """PendSV and SysTick pending at once: PendSV's handler returns straight
    into SysTick's. The trace shows the chain without a frame stacked or
    unstacked between them, the second entry changing only xpsr, and the
    profile charges each handler its own cycles, both directly under the
    thread."""
    trace, folded = os.path.join(OUT, "chain.trace"), os.path.join(OUT, "chain.folded")
    # The image leaves the clock at 12 MHz: 0.01 ms is its first 120 cycles.
    run_emulator(TAIL_CHAIN, "--ms", "1", "--trace", f"{trace}@0-0.01", "--profile", f"{folded}@0-0.01")
    text = open(trace).read()
    expect_in_order(text, [
        r"^\d+ 0x[0-9a-f]{8} start\+0x[0-9a-f]+ cpsie i$",
        r"^(?P<entry>\d+) exception 14 entry, handler at pendsv, stacked .* at 10007fd8;"
        r" sp=10007fd8 lr=fffffff9 xpsr=0100000e$",
        r"^\d+ 0x[0-9a-f]{8} pendsv\+0x[0-9a-f]+ pop \{r7, pc\} r7=10007ff8 sp=10007fd8 .*$",
        r"^(?P<chain>\d+) exception return, tail-chained\n(?P=chain) exception 15 entry, handler at tick xpsr=0100000f$",
        r"^\d+ 0x[0-9a-f]{8} tick\+0x[0-9a-f]+ pop \{r7, pc\} .*$",
        r"^\d+ exception return, unstacked .* from 10007fd8; .* sp=10007ff8 lr=ffffffff xpsr=01000000$",
        r"^\d+ 0x[0-9a-f]{8} start\+0x[0-9a-f]+ "])
    if text.count("exception") != 4:
        fail("not one entry, one chain and one return", text)
    cycle = lambda pattern: int(re.search(pattern, text, re.M).group(1))
    entry = cycle(r"^(\d+) exception 14 entry")
    chain = cycle(r"^(\d+) exception 15 entry")
    back = cycle(r"^(\d+) exception return, unstacked")
    stacks = dict(line.rsplit(" ", 1) for line in open(folded).read().splitlines())
    expected = {"start;pendsv": str(chain - entry), "start;tick": str(back - chain)}
    if {k: stacks.get(k) for k in expected} != expected or set(stacks) != {"start", *expected}:
        fail(f"the handlers' stacks and cycles are not {expected}", open(folded).read())


CHECKS = {"gdb_interrupt": check_interrupt_and_reattach, "gdb_deterministic": check_deterministic, "gdb_bad_port": check_bad_port,
          "gdb_debugger_gone": check_debugger_gone, "profile_callgrind": check_profile,
          "profile_through_breakpoints": check_profile_through_breakpoints,
          "profile_window_folded": check_profile_window, "trace_window": check_trace,
          "trace_exception_frames": check_trace_exception_frames,
          "trace_tail_chain": check_trace_tail_chain, "profile_against_trace": check_profile_against_trace,
          "profile_returns_in_handler": check_profile_returns_in_handler,
          "coverage_lcov": check_coverage, "memory_use_after_free": check_memory_use_after_free,
          "memory_bad_frees": check_memory_bad_frees,
          "memory_correct_programs": check_memory_correct_programs}
CHECKS.update({"gdb_reverse_over_presses": check_reverse_over_presses,
               "gdb_reverse_over_masked_steps": check_reverse_over_masked_steps,
               "tools_through_going_back": check_tools_through_going_back})
CHECKS.update({"gdb_range_step": check_range_step, "gdb_extended_remote": check_extended_remote, "gdb_memory_edges": check_memory_edges,
               "gdb_code_read_protection": check_code_read_protection})
CHECKS.update({name: check_session for name in SESSIONS})

if __name__ == "__main__":
    CHECKS[CASE]()
    print(f"PASS {CASE}")
