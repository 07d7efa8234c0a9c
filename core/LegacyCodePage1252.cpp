#include "core/CodePage.h"

namespace quillet {

// Files of the earlier program reach this platform from a Western Windows copy.
const CodePage& LegacyCodePage() { return Windows1252(); }

} // namespace quillet
