# The embedded interface: web/dist compressed into the generated asset table.
add_library(corvala_assets INTERFACE)
