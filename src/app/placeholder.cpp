// Replaced by the window model.
