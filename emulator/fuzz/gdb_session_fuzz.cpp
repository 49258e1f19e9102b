// Fuzzes the GDB server's packet parser: any bytes from a debugger, in two
// pieces as TCP may cut them, give replies over a fake target.
#include "debug/gdb_protocol.hpp"
#include "debug/tests/fake_target.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    emu::gdb::test::FakeTarget target;
    emu::gdb::Session session(target);
    // The first byte says where the input is cut.
    const size_t cut = size ? data[0] % (size + 1) : 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    session.receive(bytes.substr(0, cut));
    session.receive(bytes.substr(cut));
    if (session.running()) session.stopped({});
    return 0;
}
