#pragma once
// The Alt hot keys of the buttons ("新增[&A]"): a hot key presses its button at once, as a
// function key does, so that what is typed right after it reaches the document it opened.

namespace lanxu {

// Installs, once, the application-wide rule: an unambiguous hot key clicks its enabled button
// at once (Qt would show the press for 100 ms and click only then, while the keys typed in the
// meantime went to the controls of the document being replaced).
void installImmediateHotKeys();

}  // namespace lanxu
