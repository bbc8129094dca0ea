namespace raster_placeholder { int unused = 0; }
