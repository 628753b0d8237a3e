// The silent stop.
#include "platform/Errors.h"

namespace platform {

void Abort()
{
    throw EAbort();
}

}  // namespace platform
