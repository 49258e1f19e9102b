/*
 * Reads an SVD description into flat lists of address blocks and registers, and looks registers up
 * by name. Parser builds a tree of elements from the text; parse() then walks its peripherals,
 * resolves derivedFrom and expands register arrays into single registers. Input that breaks the
 * expected form ends in malformed(), which throws, so no partly filled result is returned. The
 * tree lives only during parse(), and the result keeps its own strings.
 */
#include "debug/peripheral_registers.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>

namespace emu {

namespace {
// A minimal XML element tree: what SVD files use (elements, attributes,
// text; comments and the declaration skipped).
struct Element {
    std::string tag, text;
    std::map<std::string, std::string> attributes;
    // Held by pointer, so an element keeps its address while the vector grows.
    std::vector<std::unique_ptr<Element>> children;

    // The first child with that tag, or null when there is none.
    const Element* child(std::string_view name) const {
        for (const auto& c : children)
            if (c->tag == name) return c.get();
        return nullptr;
    }
    // The fallback stands in for an absent element only; one that is present but empty gives an
    // empty string.
    std::string value(std::string_view name, std::string fallback = {}) const {
        const Element* c = child(name);
        return c ? c->text : fallback;
    }
};

[[noreturn]] void malformed(const std::string& what) { throw std::runtime_error("SVD file: " + what); }

// A recursive descent parser over one cursor, at_, which never moves beyond the end of the text;
// the substr(at_) calls rely on this, as they throw past the end.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Returns the root element; text after its closing tag is not looked at.
    std::unique_ptr<Element> document() {
        skipMisc();
        auto root = element();
        return root;
    }

private:
    void skipMisc() {
        for (;;) {
            skipSpace();
            if (text_.substr(at_).starts_with("<?")) {
                skipPast("?>");
            } else if (text_.substr(at_).starts_with("<!--")) {
                skipPast("-->");
            } else {
                return;
            }
        }
    }
    void skipSpace() {
        while (at_ < text_.size() && std::isspace(uint8_t(text_[at_]))) ++at_;
    }
    void skipPast(std::string_view end) {
        // The search starts at the cursor and the cursor lands just behind the match.
        const size_t found = text_.find(end, at_);
        if (found == std::string_view::npos) malformed("unterminated " + std::string(end));
        at_ = found + end.size();
    }
    std::string name() {
        const size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(uint8_t(text_[at_])) || text_[at_] == '_' ||
                                      text_[at_] == ':' || text_[at_] == '-' || text_[at_] == '.'))
            ++at_;
        if (at_ == start) malformed("a name expected at offset " + std::to_string(at_));
        return std::string(text_.substr(start, at_ - start));
    }
    // Expects the cursor on the opening '<' and leaves it just behind the element's end, which
    // lets the content loop call it for children and carry on from there.
    std::unique_ptr<Element> element() {
        if (at_ >= text_.size() || text_[at_] != '<') malformed("an element expected");
        ++at_;
        auto e = std::make_unique<Element>();
        e->tag = name();
        for (;;) {
            skipSpace();
            // A self-closing element has neither text nor children, so it is complete here.
            if (text_.substr(at_).starts_with("/>")) {
                at_ += 2;
                return e;
            }
            if (at_ < text_.size() && text_[at_] == '>') {
                ++at_;
                break;
            }
            const std::string key = name();
            skipSpace();
            if (at_ + 1 >= text_.size() || text_[at_] != '=' || (text_[at_ + 1] != '"' && text_[at_ + 1] != '\''))
                malformed("an attribute value expected in <" + e->tag + ">");
            // The value ends at the same kind of quote that opened it, so it may contain the other
            // kind.
            const char quote = text_[at_ + 1];
            at_ += 2;
            const size_t end = text_.find(quote, at_);
            if (end == std::string_view::npos) malformed("unterminated attribute");
            e->attributes[key] = std::string(text_.substr(at_, end - at_));
            at_ = end + 1;
        }
        for (;;) {
            const size_t next = text_.find('<', at_);
            if (next == std::string_view::npos) malformed("<" + e->tag + "> not closed");
            // The pieces of text between children and comments are joined into one string.
            e->text += text_.substr(at_, next - at_);
            at_ = next;
            if (text_.substr(at_).starts_with("<!--")) {
                skipPast("-->");
            } else if (text_.substr(at_).starts_with("</")) {
                at_ += 2;
                if (name() != e->tag) malformed("</" + e->tag + "> expected");
                skipSpace();
                skipPast(">");
                // Trims the indentation around the text. Text that is all white space has no first
                // character to start from and becomes empty.
                const auto first = e->text.find_first_not_of(" \t\r\n");
                e->text = first == std::string::npos
                              ? std::string()
                              : e->text.substr(first, e->text.find_last_not_of(" \t\r\n") - first + 1);
                return e;
            } else {
                // Neither a comment nor a closing tag, so the '<' opens a child.
                e->children.push_back(element());
            }
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

uint32_t number(const std::string& text) {
    size_t used = 0;
    unsigned long value;
    try {
        // Base 0 lets the prefix decide: "0x10" is 16, "10" is 10 and "010" is octal 8. Empty text
        // makes stoul throw, so a required element that is absent is reported as malformed.
        value = std::stoul(text, &used, 0);
    } catch (const std::exception&) {
        malformed("not a number: " + text);
    }
    // A number followed by anything else is refused: "12k" uses two of its three characters. The
    // range test matters where unsigned long has 64 bits.
    if (used != text.size() || value > 0xFFFFFFFF) malformed("not a 32-bit number: " + text);
    return uint32_t(value);
}

// dimIndex: "A-B" (numbers) or a comma list; by default 0..dim-1.
std::vector<std::string> dimIndices(const Element& reg, uint32_t dim) {
    const std::string given = reg.value("dimIndex");
    std::vector<std::string> indices;
    if (given.empty()) {
        for (uint32_t i = 0; i < dim; ++i) indices.push_back(std::to_string(i));
    } else if (const size_t dash = given.find('-'); dash != std::string::npos) {
        // Both ends count: "3-5" gives 3, 4 and 5.
        for (uint32_t i = number(given.substr(0, dash)); i <= number(given.substr(dash + 1)); ++i)
            indices.push_back(std::to_string(i));
    } else {
        for (size_t start = 0;;) {
            const size_t comma = given.find(',', start);
            // "A,B" gives A and then B; after the last comma the count is huge and substr takes
            // the rest.
            indices.push_back(given.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    // The caller indexes the list with 0 to dim-1 and relies on this check.
    if (indices.size() != dim) malformed("dimIndex does not match dim of " + reg.value("name"));
    return indices;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::toupper(uint8_t(c)));
    return out;
}
} // namespace

PeripheralRegisters PeripheralRegisters::parse(std::string_view svd) {
    const std::unique_ptr<Element> device = Parser(svd).document();
    const Element* peripherals = device->child("peripherals");
    if (device->tag != "device" || !peripherals) malformed("no <device> with <peripherals>");
    std::map<std::string, const Element*> byName;
    PeripheralRegisters result;
    for (const auto& peripheral : peripherals->children) {
        if (peripheral->tag != "peripheral") continue;
        const std::string name = peripheral->value("name");
        // Entered in document order, so a peripheral can derive only from one that stands before
        // it.
        byName[name] = peripheral.get();
        const Element* layout = peripheral.get();
        if (const auto from = peripheral->attributes.find("derivedFrom"); from != peripheral->attributes.end()) {
            if (!byName.count(from->second)) malformed(name + " derives from an unknown " + from->second);
            // The address block and registers come whole from the named peripheral, which must
            // hold them itself; the name and base address remain the deriving one's own.
            layout = byName[from->second];
        }
        const uint32_t base = number(peripheral->value("baseAddress"));
        const Element* block = layout->child("addressBlock");
        const Element* registers = layout->child("registers");
        if (!block || !registers) malformed(name + " has no address block or registers");
        result.blocks_.push_back({name, base + number(block->value("offset")), number(block->value("size"))});
        for (const auto& reg : registers->children) {
            if (reg->tag != "register") continue;
            // A plain register is handled as an array of one with index 0, so it takes the same
            // path as a real array.
            const uint32_t dim = number(reg->value("dim", "1"));
            const uint32_t step = number(reg->value("dimIncrement", "0"));
            const std::vector<std::string> indices = dimIndices(*reg, dim);
            const std::string pattern = reg->value("name");
            const unsigned bits = number(reg->value("size", "32"));
            if (bits != 8 && bits != 32) malformed(pattern + ": only 8- and 32-bit registers");
            for (uint32_t i = 0; i < dim; ++i) {
                std::string regName = pattern;
                // For an array named CH%s with an increment of 0x40, index 2 becomes CH2, 0x80
                // above the first. A name without %s is kept as it is.
                if (const size_t at = regName.find("%s"); at != std::string::npos)
                    regName.replace(at, 2, indices[i]);
                // The last field is false just for write-only registers; one without an access
                // element gets true.
                result.registers_.push_back({name + "." + regName,
                                             base + number(reg->value("addressOffset")) + i * step, bits / 8,
                                             number(reg->value("resetValue", "0")),
                                             reg->value("access") != "write-only"});
            }
        }
    }
    return result;
}

const PeripheralRegisters& PeripheralRegisters::chip() {
    // Parsed at the first call and shared from then on. If parsing throws, the next call tries
    // again.
    static const PeripheralRegisters registers = parse(kChipSvd);
    return registers;
}

// Ignores case and takes a full name such as "uart0.dr" or the part behind the first dot, "dr".
// The short form counts only when a single register matches it; otherwise, as for an unknown name,
// the result is empty.
std::optional<PeripheralRegister> PeripheralRegisters::find(std::string_view name) const {
    const std::string wanted = upper(name);
    std::optional<PeripheralRegister> found;
    for (const PeripheralRegister& r : registers_) {
        const std::string full = upper(r.name);
        if (full == wanted) return r;
        if (full.substr(full.find('.') + 1) == wanted) {
            if (found) return std::nullopt; // more than one peripheral has it
            found = r;
        }
    }
    return found;
}

} // namespace emu
