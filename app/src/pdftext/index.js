// Module exports: each file of this module adds one line here.
