// A source for the stand-in libraries of the check; it holds nothing.
