// Replaced by the IDF writers.
