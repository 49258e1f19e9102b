#pragma once
// The memory figures of the machine.
#include "runtime/object.hpp"
#include "runtime/ref.hpp"

namespace up_core::up_lang {

class uc_Runtime : public uc_Object {
public:
    bool __instanceof__(unsigned long id) override;

    virtual long availableProcessors();
    // The RAM size, _vRamTop less the RAM base.
    virtual long totalMemory();
    // totalMemory() less the bytes held by live heap blocks.
    virtual long freeMemory();

    // The one instance, created by the static initialiser and held all run.
    static uc_StaticRef<uc_Runtime> _instance;
};

} // namespace up_core::up_lang
