// Replaced by the stand-in editor.
