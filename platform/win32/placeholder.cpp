namespace win32_placeholder { int unused = 0; }
