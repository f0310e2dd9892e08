-- The round log of the last-games viewer: the times a round entered its phase 20 (betting starts)
-- and its phase 41 (after the winning number), which bound the log lines shown with the round's
-- screenshot, and an index for reading the log by time.

ALTER TABLE GAME_PHASE_DATA ADD GAME_P20_START TIMESTAMP, ADD GAME_P41_START TIMESTAMP;
CREATE INDEX IX_LOG_TIME ON LOG (LOG_TIME);
