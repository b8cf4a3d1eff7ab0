// empty.cpp - keeps the test support archive non-empty.
