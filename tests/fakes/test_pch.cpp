// The unit that the tests' precompiled headers are built beside; it holds no code.
