# screen, keyboard, graphics
