/*
 * Exposes one method by name that writes a line to the log.
 */
#include "scenes/soundobjects/TestButton.h"

#include "engine/core/Log.h"

TestButton::TestButton() {
  expose("PrintBtn", [this] { PrintBtn(); });
}

void TestButton::PrintBtn() { engine::Log::info("Print"); }
