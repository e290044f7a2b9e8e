/*
 * Frees the life record once its last hold is released.
 */
#include "engine/core/object.hpp"

namespace ef::detail {

void freeLife(Life* l) { delete l; }

}  // namespace ef::detail
