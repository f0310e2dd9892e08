-- When each counter began counting. COUNTING_FROM holds the time of a counter's last reset and
-- stays NULL for a counter never reset (the station reads that as "never reset"); COUNTING_BEGAN
-- holds when its row was made, so a page can say since when a counter never reset has counted.
--
-- Rows made before this column get the best time the database still tells: the client's first
-- money record or credit transfer, but never later than the row's own last reset or last change.

ALTER TABLE DIGITAL_COUNTERS ADD COUNTING_BEGAN TIMESTAMP;
COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
DECLARE VARIABLE C VARCHAR(64);
DECLARE VARIABLE FIRST_SEEN TIMESTAMP;
DECLARE VARIABLE T TIMESTAMP;
BEGIN
    FOR SELECT DISTINCT CLIENT_IP FROM DIGITAL_COUNTERS WHERE COUNTING_BEGAN IS NULL INTO :C
    DO
    BEGIN
        FIRST_SEEN = NULL;
        T = NULL;
        SELECT MIN(MON_TIME) FROM MONETARY WHERE CLIENT_IP = :C INTO :FIRST_SEEN;
        SELECT MIN(TIME_STAMP) FROM CREDIT_TRANSFERS WHERE FROM_IP = :C OR TO_IP = :C INTO :T;
        IF (T IS NOT NULL AND (FIRST_SEEN IS NULL OR T < FIRST_SEEN)) THEN
            FIRST_SEEN = T;
        UPDATE DIGITAL_COUNTERS
            SET COUNTING_BEGAN = MINVALUE(COALESCE(:FIRST_SEEN, COUNTING_FROM, LAST_UPDATE, CURRENT_TIMESTAMP),
                                          COALESCE(COUNTING_FROM, LAST_UPDATE, CURRENT_TIMESTAMP),
                                          COALESCE(LAST_UPDATE, CURRENT_TIMESTAMP))
            WHERE CLIENT_IP = :C AND COUNTING_BEGAN IS NULL;
    END
END^

SET TERM ; ^

-- Every row made from now on is stamped as it is made.
ALTER TABLE DIGITAL_COUNTERS ALTER COLUMN COUNTING_BEGAN SET DEFAULT CURRENT_TIMESTAMP;
COMMIT;
