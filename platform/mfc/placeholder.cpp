namespace mfc_placeholder { int unused = 0; }
