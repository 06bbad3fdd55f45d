#pragma once

namespace Qerto::Framework::Managers {

// Which server the app talks to. Both values of a pair reach the same HTTPS address.
enum class EUrlType : int { Development = 0, Production = 1, DevelopmentHTTPS = 2, ProductionHTTPS = 3 };

}  // namespace Qerto::Framework::Managers
